// A clip's speed and fades as a user sets them in the real main window: the speed's label, the stored
// speed, the engine's clip, the timeline's block and the preview's length agree across the slider's
// range; the fade sliders end at the clip's length, a fade never overruns the clip beside the other, and
// the engine's volume ramps follow the fades; a trim of either edge (a mouse drag on the clip's edge), a
// split (the ruler dragged, then the toolbar's split) and a faster speed keep only the fades that fit
// the shorter clip, on every row that has fades, in the engine's ramps and in the exported sound; the
// picture panel shows how long a picture lasts.
#include "tests/app_editing/EditWindowSupport.h"
#include "tests/support/TestSupport.h"

#include "IntegrationSupport.h"

#include "app/editing/ZQAudioEditView.h"
#include "app/editing/ZQVideoEditView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/project/ClipFades.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQTimeLineView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include "platform/media/AudioMixInputParameters.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

namespace {

using editwindow::EditWindowFixture;

// "hh:mm:ss.ff" with ff in twentieths of a second, as the preview writes times.
double previewSeconds(const QString& text) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+):(\\d+):(\\d+)\\.(\\d+)")).match(text);
    if (!m.hasMatch()) return -1;
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt() + m.captured(4).toInt() * 0.05;
}

class ClipTimingWindowTest : public EditWindowFixture {
  protected:
    // A 10 s clip of a flat colour with a tone.
    QString tenSeconds() { return testsupport::fixture(QStringLiteral("controls/ten.mp4")); }
    double blockSeconds(const std::shared_ptr<ZQAVBaseItem>& item) const {
        ZQBasicTrackView* view = clipView(item);
        return view ? TimelineGeometry::secondsForPoints(view->width(), manager().timeScale()) : -1;
    }

  public:  // the rows of a table reach these through the fixture
    // The fades of a clip that has them.
    static std::pair<double, double> fadesOf(const std::shared_ptr<ZQAVBaseItem>& item) {
        if (const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(item))
            return {video->fadeIn(), video->fadeOut()};
        if (const auto pip = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item))
            return {pip->fadeIn(), pip->fadeOut()};
        if (const auto sound = std::dynamic_pointer_cast<ZQAVAudioItem>(item))
            return {sound->fadeIn(), sound->fadeOut()};
        return {-1, -1};
    }
    // The engine's volume of the clip's sound at `seconds` on the timeline; -1 without a mix input.
    static double engineVolume(const std::shared_ptr<ZQAVBaseItem>& item, double seconds) {
        auto& builder = ZQAVBuilder::sharedInstance();
        int32_t id = item->trackID();
        if (std::dynamic_pointer_cast<ZQAVVideoItem>(item)) id = builder.audioTrack()->trackID();
        if (std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) id = item->trackID() + 1;
        const auto inputs = builder.audioInputWithTrackId(id);
        return inputs.isEmpty() ? -1.0
                                : inputs.first()->volumeAtTime(media::Time::makeWithSeconds(seconds, 600));
    }
    // The engine ramps the clip's sound up over its fade in and down over its fade out, at full volume
    // between them (probed short of the last half second, which always ramps down).
    static void expectRampsOfFades(const std::shared_ptr<ZQAVBaseItem>& item) {
        const auto [in, out] = fadesOf(item);
        const double start = item->startTime().seconds(), length = item->timeRange().duration.seconds();
        const double end = start + length;
        for (int i = 0; i <= 10; ++i) {
            const double t = start + 0.05 + (length - 0.6) * i / 10.0;
            double expected = 1.0;
            if (in > 0) expected = std::min(expected, (t - start) / in);
            if (out > 0) expected = std::min(expected, (end - t) / out);
            EXPECT_NEAR(engineVolume(item, t), expected, 0.03)
                << "the engine's volume " << t - start << " s into a clip of " << length << " s with fades "
                << in << " and " << out;
        }
    }
    // The clip's edge dragged with the mouse by `seconds` (left: negative), the clip selected first so
    // that its edges take the drag.
    void dragEdge(const std::shared_ptr<ZQAVBaseItem>& item, bool rightEdge, double seconds) {
        selectClip(item);
        ZQBasicTrackView* view = clipView(item);
        ASSERT_TRUE(view);
        ZQDragView* handle = view->dragView();
        ASSERT_TRUE(handle && handle->isVisible());
        const int points =
            int(std::lround(TimelineGeometry::pointsForSeconds(seconds, manager().timeScale())));
        const QPoint edge(rightEdge ? handle->width() - 2 : 1, handle->height() / 2),
            to = edge + QPoint(points, 0);
        QCursor::setPos(handle->mapToGlobal(edge));
        QTest::mouseMove(handle, edge);  // over the edge: the pointer turns to the resize arrows
        QTest::mousePress(handle, Qt::LeftButton, {}, edge);
        // The pointer moves on the screen: a left edge's clip view moves with the edge meanwhile.
        QWidget* screen = window();
        const QPoint from = handle->mapTo(screen, edge), end = handle->mapTo(screen, to);
        ASSERT_TRUE(screen->childAt(from) == handle) << "the edge lies in the window, under the pointer";
        QTest::mouseMove(screen, (from + end) / 2);
        QTest::mouseMove(screen, end);
        QTest::mouseRelease(screen, Qt::LeftButton, {}, end);
        settle();
    }
    // The ruler dragged with the mouse until the playhead stands at `seconds`, then the toolbar's split.
    void splitAt(const std::shared_ptr<ZQAVBaseItem>& item, double seconds) {
        selectClip(item);
        ASSERT_NO_FATAL_FAILURE(dragRulerTo(seconds));
        clickOn(timeline()->trackTrimBtn());
        settle();
    }
    // The timeline's zoom button clicked until a second spans 20 points or more, so that a drag by the
    // mouse is precise to a few hundredths of a second.
    void zoomSoSecondsAreWide() {
        for (int click = 0; click < 20 && manager().timeScale() > 0.6; ++click)
            clickOn(timeline()->zoomInBtn());
        drain();
        ASSERT_LE(manager().timeScale(), 0.6);
    }
    // The clip that follows `item` on its track.
    std::shared_ptr<ZQAVBaseItem> nextOnTrack(const std::shared_ptr<ZQAVBaseItem>& item) const {
        for (const auto& track : manager().tracklists()) {
            const qsizetype at = track->trackItems().indexOf(item);
            if (at >= 0 && at + 1 < track->trackItems().size()) return track->trackItems()[at + 1];
        }
        return nullptr;
    }
};

TEST_F(ClipTimingWindowTest, OneSpeedReadsTheSameOnTheLabelTheClipTheTimelineAndThePreview) {
    const auto clip = std::dynamic_pointer_cast<ZQAVVideoItem>(addMedia(ZQTrackTypeVideo, tenSeconds()));
    ASSERT_TRUE(clip);
    ASSERT_NEAR(clip->timeRange().duration.seconds(), 10.0, 0.05);
    for (const double wanted : {0.3, 0.75, 1.7, 2.5, 4.6}) {
        SCOPED_TRACE(wanted);
        QWidget* panel = openEditPanel(clip, ShellPanels::kVideo);
        ASSERT_TRUE(panel);
        ASSERT_NO_FATAL_FAILURE(dragSlider(child<ZQSlider>(panel, "speedSliderProgress"), wanted));
        settle();
        const QString label = child<QLabel>(panel, "speedValueLabel")->text();
        ASSERT_TRUE(label.endsWith(QLatin1Char('x'))) << label.toStdString();
        const double shown = label.chopped(1).toDouble();
        const double speed = clip->speed();
        EXPECT_NEAR(speed, shown, 0.05 + 1e-9) << "the label rounds the stored speed";
        const double length = 10.0 / speed;
        EXPECT_NEAR(clip->timeRange().duration.seconds(), length, 0.04) << "the engine's clip";
        EXPECT_NEAR(blockSeconds(clip), length, 0.1) << "the timeline's block";
        EXPECT_NEAR(filmSeconds(), length, 0.04) << "the player's film";
        const QString time = preview()->timeField()->text();
        const double previewLength = previewSeconds(time.section(QLatin1Char('/'), 1).trimmed());
        EXPECT_NEAR(previewLength, length, 0.06) << "the preview's length: " << time.toStdString();
        clickOn(child<QWidget>(panel, "sureBtn"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ClipTimingWindowTest, AnAudioClipsSpeedReadsTheSameOnTheLabelTheClipAndTheTimeline) {
    // 10 s of a 440 Hz tone.
    const QString tone = testsupport::fixture(QStringLiteral("controls/tone.m4a"));
    const auto sound = std::dynamic_pointer_cast<ZQAVAudioItem>(addMedia(ZQTrackTypeAudio, tone));
    ASSERT_TRUE(sound);
    const double source = sound->timeRange().duration.seconds();
    ASSERT_NEAR(source, 10.0, 0.1);
    for (const double wanted : {0.4, 1.7, 3.3}) {
        SCOPED_TRACE(wanted);
        QWidget* panel = openEditPanel(sound, ShellPanels::kAudio);
        ASSERT_TRUE(panel);
        ASSERT_NO_FATAL_FAILURE(dragSlider(child<ZQSlider>(panel, "speedSlider"), wanted));
        settle();
        const QString label = child<QLabel>(panel, "speedValueLabel")->text();
        const double speed = sound->speed();
        EXPECT_NEAR(speed, label.chopped(1).toDouble(), 0.05 + 1e-9) << label.toStdString();
        EXPECT_NEAR(sound->timeRange().duration.seconds(), source / speed, 0.05) << "the engine's clip";
        EXPECT_NEAR(blockSeconds(sound), source / speed, 0.1) << "the timeline's block";
        clickOn(child<QWidget>(panel, "sureBtn"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ClipTimingWindowTest, FadesEndAtTheClipsLengthAndNeverOverrunIt) {
    // A 2 s clip: the sliders, 0 to 5 s elsewhere, end at the clip's length.
    const QString two = testsupport::fixture(QStringLiteral("clip_av.mp4"));
    const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(addMedia(ZQTrackTypeVideo, two));
    const auto sound = std::dynamic_pointer_cast<ZQAVAudioItem>(
        addMedia(ZQTrackTypeAudio, testsupport::fixture(QStringLiteral("audio.wav"))));
    ASSERT_TRUE(video && sound);
    struct Case {
        const char* what;
        std::shared_ptr<ZQAVBaseItem> item;
        ShellPanels::EditKind kind;
        std::function<double()> fadeIn, fadeOut;
    };
    const QList<Case> cases{
        {"video clip", video, ShellPanels::kVideo, [&] { return video->fadeIn(); }, [&] { return video->fadeOut(); }},
        {"audio clip", sound, ShellPanels::kAudio, [&] { return sound->fadeIn(); }, [&] { return sound->fadeOut(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double length = c.item->timeRange().duration.seconds();
        ASSERT_LT(length, 5.0);
        QWidget* panel = openEditPanel(c.item, c.kind);
        ASSERT_TRUE(panel);
        if (c.kind == ShellPanels::kVideo) clickOn(child<QWidget>(panel, "audioEditBtn"));
        auto* in = child<ZQSlider>(panel, "fadeInSlider");
        auto* out = child<ZQSlider>(panel, "fadeOutSlider");
        ASSERT_TRUE(in && out);
        EXPECT_LE(in->maxValue(), length) << "the fade-in slider ends within the clip";
        EXPECT_GT(in->maxValue(), length - 0.05);
        // Fade in dragged to the slider's end, then fade out as far as it goes: together within the clip.
        ASSERT_NO_FATAL_FAILURE(dragSlider(in, in->maxValue()));
        EXPECT_NEAR(c.fadeIn(), length, 0.05);
        ASSERT_NO_FATAL_FAILURE(dragSlider(out, out->maxValue()));
        EXPECT_LT(c.fadeIn() + c.fadeOut(), length) << "the fades fit in the clip";
        EXPECT_NEAR(out->doubleValue(), c.fadeOut(), 1e-6) << "the knob shows the fade kept";
        expectRampsOfFades(c.item);
        // A shorter fade in leaves room: fade out takes it.
        ASSERT_NO_FATAL_FAILURE(dragSlider(in, length / 4));
        ASSERT_NO_FATAL_FAILURE(dragSlider(out, length / 2));
        EXPECT_NEAR(c.fadeOut(), length / 2, 0.05);
        EXPECT_NEAR(c.fadeIn(), length / 4, 0.05);
        expectRampsOfFades(c.item);
        clickOn(child<QWidget>(panel, "sureBtn"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

enum class FadeRow { main, pictureInPicture, audio };
enum class Shortening { rightTrim, leftTrim, split, speed };

struct ShorterCase {
    const char* what;
    FadeRow row;
    Shortening how;
    bool exported;  // the exported sound is measured too
};

TEST_F(ClipTimingWindowTest, TrimsSplitsAndSpeedsKeepOnlyTheFadesThatFitTheShorterClip) {
    // A 10 s clip with a 0.5 s fade in and a 4 s fade out made 4 s long: the fade out no longer fits beside
    // the fade in. The main row and the sound row would drop it, a picture-in-picture clip would overlap
    // its fades; each part of a split is fitted on its own.
    const QList<ShorterCase> cases{
        {"main clip, right edge", FadeRow::main, Shortening::rightTrim, true},
        {"main clip, left edge", FadeRow::main, Shortening::leftTrim, false},
        {"main clip, split", FadeRow::main, Shortening::split, true},
        {"main clip, speed", FadeRow::main, Shortening::speed, false},
        {"picture in picture, right edge", FadeRow::pictureInPicture, Shortening::rightTrim, false},
        {"picture in picture, left edge", FadeRow::pictureInPicture, Shortening::leftTrim, false},
        {"picture in picture, split", FadeRow::pictureInPicture, Shortening::split, false},
        {"sound, right edge", FadeRow::audio, Shortening::rightTrim, false},
        {"sound, split", FadeRow::audio, Shortening::split, false},
        {"sound, speed", FadeRow::audio, Shortening::speed, false},
    };
    constexpr double kLength = 10.0, kShorter = 4.0;
    // A window tall enough to show the sound row under the main and picture-in-picture rows.
    window()->resize(window()->width(), 980);
    drain();
    for (const ShorterCase& c : cases) {
        SCOPED_TRACE(c.what);
        manager().openNewProjectWithRatioType(0);
        settle();
        const auto main = addMedia(ZQTrackTypeVideo, tenSeconds());
        ASSERT_TRUE(main);
        std::shared_ptr<ZQAVBaseItem> clip = main;
        if (c.row == FadeRow::pictureInPicture) clip = addMedia(ZQTrackTypePictureInPicture, tenSeconds());
        if (c.row == FadeRow::audio)
            clip = addMedia(ZQTrackTypeAudio, testsupport::fixture(QStringLiteral("controls/tone.m4a")));
        ASSERT_TRUE(clip);
        ASSERT_NEAR(clip->timeRange().duration.seconds(), kLength, 0.1);
        ASSERT_NO_FATAL_FAILURE(zoomSoSecondsAreWide());

        // The fades set with the panel's sliders.
        const ShellPanels::EditKind kind =
            c.row == FadeRow::audio ? ShellPanels::kAudio : ShellPanels::kVideo;
        QWidget* panel = openEditPanel(clip, kind);
        ASSERT_TRUE(panel);
        if (c.row == FadeRow::main) clickOn(child<QWidget>(panel, "audioEditBtn"));
        ASSERT_NO_FATAL_FAILURE(dragSlider(child<ZQSlider>(panel, "fadeInSlider"), 0.5));
        ASSERT_NO_FATAL_FAILURE(dragSlider(child<ZQSlider>(panel, "fadeOutSlider"), 4.0));
        clickOn(child<QWidget>(panel, "sureBtn"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        const auto [in, out] = fadesOf(clip);
        ASSERT_NEAR(in, 0.5, 0.1);
        ASSERT_NEAR(out, 4.0, 0.1);
        expectRampsOfFades(clip);

        std::shared_ptr<ZQAVBaseItem> rest;  // a split's second part
        switch (c.how) {
            case Shortening::rightTrim:
                ASSERT_NO_FATAL_FAILURE(dragEdge(clip, true, kShorter - kLength));
                break;
            case Shortening::leftTrim:
                ASSERT_NO_FATAL_FAILURE(dragEdge(clip, false, kLength - kShorter));
                break;
            case Shortening::split:
                ASSERT_NO_FATAL_FAILURE(splitAt(clip, clip->startTime().seconds() + kShorter));
                rest = nextOnTrack(clip);
                ASSERT_TRUE(rest) << "the clip was split";
                break;
            case Shortening::speed: {
                panel = openEditPanel(clip, kind);
                ASSERT_TRUE(panel);
                const char* slider = c.row == FadeRow::audio ? "speedSlider" : "speedSliderProgress";
                ASSERT_NO_FATAL_FAILURE(dragSlider(child<ZQSlider>(panel, slider), kLength / kShorter));
                clickOn(child<QWidget>(panel, "sureBtn"));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                settle();
                break;
            }
        }
        const double length = clip->timeRange().duration.seconds();
        ASSERT_NEAR(length, kShorter, 0.4) << "the clip is shorter";
        for (const auto& part : {clip, rest}) {
            if (!part) continue;
            SCOPED_TRACE(part == clip ? "the clip" : "the split's second part");
            const auto fitted = ClipFades::fitted(part->timeRange().duration.seconds(), in, out);
            const auto [keptIn, keptOut] = fadesOf(part);
            EXPECT_DOUBLE_EQ(keptIn, fitted.in) << "the fade in, fitted as the panels fit it";
            EXPECT_DOUBLE_EQ(keptOut, fitted.out) << "the fade out, fitted as the panels fit it";
            expectRampsOfFades(part);
        }
        EXPECT_NEAR(fadesOf(clip).first, in, 1e-9) << "the fade in fits and stays";
        EXPECT_LT(fadesOf(clip).second, out - 0.3) << "the fade out is shortened to fit";
        if (rest) {
            EXPECT_NEAR(fadesOf(rest).second, out, 1e-9) << "the longer part keeps the whole fade out";
        }

        if (c.exported) {
            // The exported sound fades out over the clip's last seconds: well down near its end.
            const QString film = exportFilm(QStringLiteral("fades.mp4"));
            ASSERT_FALSE(film.isEmpty());
            const auto sound = e2e::monoSamples(film);
            const double start = clip->startTime().seconds(), end = start + length;
            const double early = e2e::rms(sound, start + 1.0, start + 1.2);
            const double late = e2e::rms(sound, end - 0.9, end - 0.7);
            EXPECT_GT(early, 0.02) << "the tone plays";
            EXPECT_LT(late, 0.5 * early) << "the sound fades out within the clip";
            QFile::remove(film);
        }
    }
}

TEST_F(ClipTimingWindowTest, ThePicturePanelShowsHowLongThePictureLastsAndItsStepperChangesNothing) {
    const auto picture = addMedia(ZQTrackTypeVideo, testsupport::fixture(QStringLiteral("picture.png")));
    ASSERT_TRUE(picture);
    const double length = picture->timeRange().duration.seconds();
    ASSERT_GT(length, 0.5);
    QWidget* panel = openEditPanel(picture, ShellPanels::kImage);
    ASSERT_TRUE(panel);
    auto* shown = child<QLabel>(panel, "durationInputLabel");
    auto* stepper = child<QWidget>(panel, "durtionStepper");
    ASSERT_TRUE(shown && stepper);
    EXPECT_NEAR(previewSeconds(shown->text()), length, 0.05) << shown->text().toStdString();
    EXPECT_NEAR(previewSeconds(shown->text()), blockSeconds(picture), 0.1) << "as long as its block";

    // The picture's length is set on the timeline: the stepper is off, and a click on it changes nothing.
    manager().setProjectChange(false);
    EXPECT_FALSE(stepper->isEnabled());
    const QString before = shown->text();
    clickAt(stepper, QPoint(stepper->width() / 2, stepper->height() / 4));
    clickAt(stepper, QPoint(stepper->width() / 2, 3 * stepper->height() / 4));
    EXPECT_EQ(shown->text(), before);
    EXPECT_DOUBLE_EQ(picture->timeRange().duration.seconds(), length);
    EXPECT_FALSE(manager().projectChange());
    clickOn(child<QWidget>(panel, "sureBtn"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
