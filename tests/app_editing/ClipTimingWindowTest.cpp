// A clip's speed and fades as a user sets them in the real main window: the speed's label, the stored
// speed, the engine's clip, the timeline's block and the preview's length agree across the slider's
// range; the fade sliders end at the clip's length and a fade never overruns the clip beside the other;
// the picture panel shows how long a picture lasts.
#include "tests/app_editing/EditWindowSupport.h"
#include "tests/support/TestSupport.h"

#include "app/editing/ZQAudioEditView.h"
#include "app/editing/ZQVideoEditView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>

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
        // A shorter fade in leaves room: fade out takes it.
        ASSERT_NO_FATAL_FAILURE(dragSlider(in, length / 4));
        ASSERT_NO_FATAL_FAILURE(dragSlider(out, length / 2));
        EXPECT_NEAR(c.fadeOut(), length / 2, 0.05);
        EXPECT_NEAR(c.fadeIn(), length / 4, 0.05);
        clickOn(child<QWidget>(panel, "sureBtn"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
