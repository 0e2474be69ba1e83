// The timeline view with its real rows and the real builder, on the paths a user takes: picture-in-picture
// trims that keep to the file's footage (with and without a snap, on a split's second half); the zoom
// buttons clicked; a main-row drop of a file without media; a row's mute reaching every clip however the
// engine files them; a text clip's title; an audio clip's waveform drawn on the audio row.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrack.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/ZQAudioTrackTableCellView.h"
#include "app/timeline/ZQAudioTrackView.h"
#include "app/timeline/ZQClipRowCellView.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQDrawFieldView.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "app/timeline/ZQWaveView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "platform/media/AudioMix.h"
#include "platform/media/AudioMixInputParameters.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

constexpr double kUnit = 1.0 / 600;

class TrackViewUserPathsTest : public TrackViewFixture {
  protected:
    static void post(const QString& name, const QVariantMap& info = {}) {
        core::NotificationCenter::defaultCenter().post(name, {}, info);
    }
    void addFile(ZQTrackType type, const QString& path) {
        post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withPath(type, path));
        advance(1.0);
    }
    static int rowOfType(uint32_t type) {
        for (int i = 0; i < tracks().size(); ++i)
            if (tracks()[i]->trackType() == type && !tracks()[i]->trackItems().isEmpty()) return i;
        return -1;
    }
    QList<ZQBasicTrackView*> clipsOfRow(int row) const {
        QList<ZQBasicTrackView*> clips;
        if (auto* clipRow = qobject_cast<ZQClipRowCellView*>(view->rowAt(row)))
            for (const auto& clip : clipRow->trackItems()) clips.append(clip);
        if (auto* main = qobject_cast<ZQVideoTrackTableCellView*>(view->rowAt(row)))
            for (const auto& clip : main->trackItems()) clips.append(clip);
        return clips;
    }
    ZQBasicTrackView* clipOf(const std::shared_ptr<ZQAVBaseItem>& item) const {
        for (int row = 0; row < view->numberOfRows(); ++row)
            for (ZQBasicTrackView* clip : clipsOfRow(row))
                if (clip && clip->trackItem() == item) return clip;
        return nullptr;
    }
    // The clip chosen with a click, then dragged with the mouse by an edge (2 left edge, 3 right edge),
    // moved by `d` points and let go there. The click (which takes the playhead there) is near the other
    // end, away from where the edge goes.
    void trimEdge(const std::shared_ptr<ZQAVBaseItem>& item, unsigned edge, double d) {
        ASSERT_TRUE(clipOf(item));
        QWidget* handle = clipOf(item)->dragView();
        const int y = handle->height() / 2;
        QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(edge == 2 ? handle->width() - 8 : 8, y));
        drain();
        advance(0.1);
        ASSERT_NO_FATAL_FAILURE(dragClip(clipOf(item), edge == 2 ? ClipEdge::left : ClipEdge::right, d));
        drain();
        advance(0.1);
    }
    void expectConsistent() {
        const auto problem = timelineProblem(*view);
        EXPECT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
    }
};

// ---- Picture-in-picture trims

struct TrimCase {
    const char* what;
    bool snapTarget;    // a one-second song at 0 s, whose end (1 s) the edges snap to
    bool splitFirst;    // the clip is split at 0.5 s and the second half trimmed
    unsigned edge;      // 2 left, 3 right
    double points;      // how far the edge is dragged, at 60 points a second
    double startTime;   // the clip afterwards: where it starts on the timeline,
    double rangeStart;  // where it starts in its file,
    double duration;    // and how long it plays
};

TEST_F(TrackViewUserPathsTest, PictureInPictureTrimsKeepToTheFilesFootage) {
    const TrimCase cases[] = {
        {"left edge in", false, false, 2, 30, 0.5, 0.5, 1.5},
        // The engine keeps a picture-in-picture clip placed at 0 s at 0.05 s.
        {"left edge out past the file's start", false, false, 2, -30, 0.05, 0, 2.0},
        {"right edge in", false, false, 3, -30, 0, 0, 1.5},
        {"right edge out past the file's end", false, false, 3, 60, 0, 0, 2.0},
        {"left edge snapped to a song's end", true, false, 2, 55, 1.0, 1.0, 1.0},
        {"right edge snapped to a song's end", true, false, 3, -65, 0, 0, 1.0},
        // The second half of a split at 0.5 s; its left edge beyond the snap's reach of the first half's end.
        {"second half's left edge in", false, true, 2, 18, 0.8, 0.8, 1.2},
        {"second half's right edge out past the file's end", false, true, 3, 60, 0.5, 0.5, 1.5},
        {"second half's left edge out to the file's start", false, true, 2, -60, 0.05, 0, 2.0},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.what);
        project().openNewProjectWithRatioType(1);  // a fresh project for each case
        drain();
        view->setTimeScale(0.2);  // 60 points a second
        view->reloadData();
        if (c.snapTarget) addFile(ZQTrackTypeAudio, testsupport::fixture("audio.wav"));
        addFile(ZQTrackTypePictureInPicture, testsupport::fixture("clip_av.mp4"));
        const int row = rowOfType(ZQTrackTypePictureInPicture);
        ASSERT_GE(row, 0);
        auto item = tracks()[row]->trackItems().first();
        ASSERT_TRUE(std::dynamic_pointer_cast<ZQAVVideoStackItem>(item));
        ASSERT_NEAR(item->startTime().seconds(), 0, kUnit);
        ASSERT_NEAR(item->timeRange().duration.seconds(), 2.0, kUnit);
        if (c.splitFirst) {
            view->parkPlayheads(0.5f);
            view->basicTrackViewaCut(view->rowAt(row), item);
            ASSERT_EQ(tracks()[row]->trackItems().size(), 2);
            item = tracks()[row]->trackItems()[1];
            ASSERT_NEAR(item->timeRange().start.seconds(), view->timeShaftView()->currentTime(), 2 * kUnit);
        }
        trimEdge(item, c.edge, c.points);
        EXPECT_NEAR(item->startTime().seconds(), c.startTime, 2 * kUnit);
        EXPECT_NEAR(item->timeRange().start.seconds(), c.rangeStart, 2 * kUnit);
        EXPECT_NEAR(item->timeRange().duration.seconds(), c.duration, 2 * kUnit);
        // Never past the file's ends.
        EXPECT_GE(item->timeRange().start.seconds(), -kUnit);
        EXPECT_LE(item->timeRange().end().seconds(), 2.0 + kUnit);
        // The clip on its row shows what the item now plays.
        ZQBasicTrackView* clip = clipOf(item);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->frame().width(), c.duration * 60, 1.0);
        EXPECT_NEAR(clip->frame().x(), c.startTime * 60, 1.0);
        expectConsistent();
    }
}

// ---- Zoom buttons

TEST_F(TrackViewUserPathsTest, ThePlusButtonShowsMoreDetailAndTheMinusButtonMoreTime) {
    // The buttons show the images their names say: "+" on zoomInBtn, "-" on zoomOutBtn.
    EXPECT_EQ(view->zoomInBtn()->image().toImage(),
              ZQImageLibrary::imageNamed(QStringLiteral("trackZoomIn")).toImage());
    EXPECT_EQ(view->zoomOutBtn()->image().toImage(),
              ZQImageLibrary::imageNamed(QStringLiteral("trackZoomOut")).toImage());
    setUnitZoom();
    ASSERT_DOUBLE_EQ(view->timeScale(), 1.0);
    QTest::mouseClick(view->zoomInBtn(), Qt::LeftButton, {}, view->zoomInBtn()->rect().center());
    const double afterPlus = view->timeScale();
    EXPECT_LT(afterPlus, 1.0) << "fewer seconds per 12 points: the clips grow";
    QTest::mouseClick(view->zoomOutBtn(), Qt::LeftButton, {}, view->zoomOutBtn()->rect().center());
    QTest::mouseClick(view->zoomOutBtn(), Qt::LeftButton, {}, view->zoomOutBtn()->rect().center());
    EXPECT_GT(view->timeScale(), 1.0) << "more seconds per 12 points: more of the timeline shows";
    EXPECT_DOUBLE_EQ(project().timeScale(), view->timeScale());
}

// ---- A main-row drop of a file without media

TEST_F(TrackViewUserPathsTest, TheMainRowRefusesAFileWithNoMediaAsEveryAddDoes) {
    const QString empty = tempPath(QStringLiteral("nothing.mp4"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString text = testsupport::fixture("text.mp4");  // a text file named as a video
    for (const QString& path : {empty, text}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_FALSE(AppSettings::getMediaFileTime(QUrl::fromLocalFile(path)) > 0);
        project().setProjectChange(false);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QWidget* row = view->rowAt(0);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &enter);
        QDragMoveEvent move(QPoint(24, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &move);
        QDropEvent drop(QPointF(24, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &drop);
        advance(1.0);
        EXPECT_TRUE(tracks()[0]->trackItems().isEmpty()) << "no clip of no length";
        EXPECT_TRUE(clipsOfRow(0).isEmpty());
        EXPECT_FALSE(project().projectChange());
        EXPECT_FALSE(view->trackExportBtn()->isEnabled());
    }
    // A video with media still lands.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->rowAt(0), &enter);
    QDropEvent drop(QPointF(24, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->rowAt(0), &drop);
    advance(1.0);
    ASSERT_EQ(tracks()[0]->trackItems().size(), 1);
    EXPECT_NEAR(tracks()[0]->trackItems()[0]->timeRange().duration.seconds(), 2.0, kUnit);
    EXPECT_TRUE(project().projectChange());
}

// ---- Mute

TEST_F(TrackViewUserPathsTest, ARowsMuteSilencesEveryClipOnItWhereverTheEngineFilesThem) {
    const QString song = testsupport::fixture("audio.wav");
    addFile(ZQTrackTypeAudio, song);
    addFile(ZQTrackTypeAudio, song);
    const int row = rowOfType(ZQTrackTypeAudio);
    ASSERT_GE(row, 0);
    const auto items = tracks()[row]->trackItems();
    ASSERT_EQ(items.size(), 2);
    // The engine may keep a row's clips on tracks of their own (as an opened project may file them).
    auto& builder = ZQAVBuilder::sharedInstance();
    builder.fileItemsInGroups({{items[0]}, {items[1]}});
    ASSERT_NE(items[0]->trackID(), items[1]->trackID());

    ZQCheckHoverButton* toggle = view->headerAt(row)->musicBtn();
    ASSERT_TRUE(toggle->isVisible());
    auto& store = ZQAVTimeLineDataManager::sharedManager();
    const auto silent = [&](const std::shared_ptr<ZQAVBaseItem>& item) {
        const int32_t id = item->trackID();
        const int32_t audioId = id == 1 ? 2 : id;
        bool mixSilent = false;
        for (const auto& input : builder.audioInputWithTrackId(audioId))
            if (input && input->volumeAtTime(item->startTime()) == 0.0f) mixSilent = true;
        return store.trackWithTrackId(id)->isMuted() && mixSilent;
    };
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    drain();
    EXPECT_TRUE(tracks()[row]->Mute());
    for (const auto& item : items) EXPECT_TRUE(silent(item)) << "engine track " << item->trackID();
    EXPECT_TRUE(project().projectChange());

    // Unmuted again: every clip sounds.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    drain();
    for (const auto& item : items) {
        EXPECT_FALSE(store.trackWithTrackId(item->trackID())->isMuted())
            << "engine track " << item->trackID();
        EXPECT_FALSE(silent(item));
    }
}

// ---- Text clip titles

TEST_F(TrackViewUserPathsTest, TextClipsShowTheirTitleOrFirstTextElided) {
    post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withIndex(ZQTrackTypeText, 0));
    advance(1.0);
    const int row = rowOfType(ZQTrackTypeText);
    ASSERT_GE(row, 0);
    auto text = std::dynamic_pointer_cast<ZQAVRichTextItem>(tracks()[row]->trackItems().first());
    ASSERT_TRUE(text);
    const QString expected = text->title().trimmed().isEmpty() && !text->textArray().isEmpty()
                                 ? text->textArray().first()->text().simplified()
                                 : text->title().trimmed();
    ASSERT_FALSE(expected.isEmpty()) << "the catalogue's text template names itself";
    const auto shown = [&] {
        auto* box = qobject_cast<ZQWatermarkTrackView*>(clipOf(text));
        return box ? box->dragTitleLabel() : nullptr;
    };
    for (const double scale : {0.2, 0.74, 1.0}) {
        SCOPED_TRACE(scale);
        view->setTimeScale(scale);
        view->reloadData();
        ZQDrawFieldView* title = shown();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->title(), expected);
        ASSERT_TRUE(title->isVisible()) << "a text clip shows its name, not only its badge";
        const QString drawn = title->shownTitle();
        EXPECT_TRUE(drawn == expected ||
                    (drawn.endsWith(QChar(0x2026)) && expected.startsWith(drawn.chopped(1))))
            << drawn.toStdString();
    }

    // A template without a title shows its first text.
    text->setTitle(QString());
    tracks()[row]->trackItems().removeAll(text);  // the row makes its box afresh
    view->reloadData();
    tracks()[row]->trackItems().append(text);
    view->reloadData();
    ASSERT_TRUE(shown());
    ASSERT_FALSE(text->textArray().isEmpty());
    EXPECT_EQ(shown()->title(), text->textArray().first()->text().simplified());
}

// ---- Waveform on the audio row

TEST_F(TrackViewUserPathsTest, AnAudioClipDrawsItsFilesEnvelopeOnTheAudioRow) {
    // A 1 kHz tone that swells from silence to 0.8 and back, twice over 8 seconds.
    const QString path = tempPath(QStringLiteral("swell.wav"));
    writeWav(path, 8.0, 8000, {0.8}, 1000.0, true);
    view->setTimeScale(0.2);  // 60 points a second: the clip is 480 points wide
    view->reloadData();
    addFile(ZQTrackTypeAudio, path);
    const int row = rowOfType(ZQTrackTypeAudio);
    ASSERT_GE(row, 0);
    auto* clip = qobject_cast<ZQAudioTrackView*>(clipOf(tracks()[row]->trackItems().first()));
    ASSERT_TRUE(clip);
    ZQWaveView* wave = clip->waveView();
    ASSERT_TRUE(waitFor([&] { return wave->pointCount() == 1024; })) << "the waveform is read";
    // The points follow the envelope: loud at a quarter and three quarters, silent at the ends and middle.
    const auto level = [&](double fraction) { return wave->points()[qsizetype(fraction * 1023)].y(); };
    EXPECT_NEAR(level(0.25), 0.8, 0.05);
    EXPECT_NEAR(level(0.75), 0.8, 0.05);
    EXPECT_LT(level(0.5), 0.1);
    EXPECT_LT(level(0.005), 0.1);
    // Drawn on the row: the wave spans the whole clip, its full height, under the title.
    EXPECT_TRUE(wave->isVisible());
    EXPECT_NEAR(wave->frame().width(), clip->frame().width(), 1.0);
    EXPECT_EQ(wave->height(), clip->height());
    QWidget* rowWidget = view->rowAt(row);
    const QImage image = rowWidget->grab().toImage();
    QDir().mkpath(timelineRenderDir());
    image.save(timelineRenderDir() + QStringLiteral("/audio_row_waveform.png"));
    const QPoint clipOrigin = clip->mapTo(rowWidget, QPoint(0, 0));
    const QColor waveColour(62, 92, 150);
    const int bottom = clipOrigin.y() + clip->height() - 3;
    EXPECT_TRUE(nearColour(image.pixelColor(clipOrigin.x() + 120, bottom), waveColour, 8)) << "loud at 2 s";
    EXPECT_TRUE(nearColour(image.pixelColor(clipOrigin.x() + 360, bottom), waveColour, 8)) << "loud at 6 s";
    EXPECT_FALSE(nearColour(image.pixelColor(clipOrigin.x() + 240, bottom - 8), waveColour, 8))
        << "quiet at 4 s";
    const int loudTop = clipOrigin.y() + clip->height() - int(0.7 * wave->height());
    EXPECT_TRUE(nearColour(image.pixelColor(clipOrigin.x() + 120, loudTop), waveColour, 8)) << "tall at 2 s";
    EXPECT_EQ(clip->titleLable()->text(), QStringLiteral("swell.wav"));

    // At a coarse zoom the clip is narrower than its file's name: the name is shortened, not cut.
    view->setTimeScale(3.0);
    view->reloadData();
    auto* narrow = qobject_cast<ZQAudioTrackView*>(clipOf(tracks()[row]->trackItems().first()));
    ASSERT_TRUE(narrow);
    const QString shown = narrow->titleLable()->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.isEmpty()) << shown.toStdString();
    EXPECT_LE(narrow->titleLable()->fontMetrics().horizontalAdvance(shown), narrow->titleLable()->width());
    EXPECT_NEAR(narrow->waveView()->frame().width(), narrow->frame().width(), 1.0) << "the wave follows the zoom";
    const double narrowWidth = narrow->frame().width();

    // Zoomed back in with the real "+" button: the wave spans the grown clip, with its points kept.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(view->zoomInBtn(), Qt::LeftButton, {}, view->zoomInBtn()->rect().center());
    drain();
    auto* grown = qobject_cast<ZQAudioTrackView*>(clipOf(tracks()[row]->trackItems().first()));
    ASSERT_TRUE(grown);
    ASSERT_GT(grown->frame().width(), 2 * narrowWidth) << "the clip grew";
    ASSERT_NE(int(grown->frame().width()), 480) << "a width of its own, not the one the wave was first given";
    EXPECT_NEAR(grown->waveView()->frame().width(), grown->frame().width(), 1.0) << "the wave follows the zoom";
    EXPECT_TRUE(waitFor([&] { return grown->waveView()->pointCount() == 1024; })) << "the waveform is still drawn";
}

}  // namespace
