// A picture-in-picture clip placed after the end of the main row, as a user meets it in the real main
// window: dropped on its row past the main clip; in a saved project opened with File > Open as the
// program's first step, then after an edit panel's reload notice, then exported. The film runs to the
// clip's end, the player's frame and the preview at the clip's time show it every time, and the exported
// film shows what the preview shows.
#include "tests/app_editing/EditWindowSupport.h"

#include "IntegrationSupport.h"
#include "tests/support/TestSupport.h"

#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQTrackView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/media/PlayerItem.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace {

using editwindow::EditWindowFixture;

const QColor kMainColour(0xc0, 0x30, 0x30);
const QColor kPipColour(0x30, 0xc0, 0x40);
constexpr int kTolerance = 40;
// The share of a frame the clip's box covers at the least (its default box is far larger).
constexpr double kLeastPipShare = 0.02;

class PictureInPictureWindowTest : public EditWindowFixture {
  protected:
    QString colourClip(const QString& name, const QColor& colour, double seconds) {
        const QString source = QStringLiteral("color=c=%1:size=160x90:rate=30:duration=%2")
                                   .arg(colour.name().replace(QLatin1Char('#'), QStringLiteral("0x")))
                                   .arg(seconds);
        const QString tone = QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
        return makeMedia(name, {"-f", "lavfi", "-i", source, "-f", "lavfi", "-i", tone, "-c:v", "libx264",
                                "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    }

    int rowOfType(uint32_t type) const {
        const auto& tracks = manager().tracklists();
        for (int i = 0; i < tracks.size(); ++i)
            if (tracks[i]->trackType() == type) return i;
        return -1;
    }

    // The file dragged from outside the program onto the row of `type`, dropped at `seconds` on it.
    std::shared_ptr<ZQAVBaseItem> dropOnRow(uint32_t type, const QString& file, double seconds) {
        ZQBasicTrackTableCellView* row = timeline()->rowAt(rowOfType(type));
        EXPECT_TRUE(row) << "no row of type " << type;
        if (!row) return nullptr;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        const QPointF at(TimelineGeometry::pointsForSeconds(seconds, manager().timeScale()),
                         row->height() / 2.0);
        return itemAddedBy(
            [&] {
                QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(row, &enter);
                QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(row, &move);
                QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                static_cast<QObject*>(row)->event(&drop);  // a drop reaches the widget straight from its window
            },
            "the drop added nothing");
    }

    // What the preview's picture area shows, once its position display has caught up with the player.
    QImage shown() {
        settle();
        ZQAVPreScrollView* surface = preview()->preScrollView();
        const QRectF r = surface->renderRectInViewport();
        return surface->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(r.toRect());
    }

    // The film runs to the clip's end; the player's frame and the preview inside the clip's time show it,
    // and the 1 s main clip still shows in its own time.
    void check(const std::shared_ptr<ZQAVBaseItem>& pip, const char* when) {
        SCOPED_TRACE(when);
        const double start = pip->startTime().seconds();
        const double inside = start + 0.5;
        EXPECT_NEAR(filmSeconds(), start + pip->timeRange().duration.seconds(), 0.1)
            << "the film runs to the clip's end";
        const QImage atPip = frameAt(inside);
        ASSERT_FALSE(atPip.isNull()) << "the player shows a frame at " << inside << " s";
        EXPECT_GT(share(atPip, kPipColour), kLeastPipShare) << "the clip shows at " << inside << " s";
        EXPECT_LT(share(atPip, kMainColour), 0.01) << "the main clip has ended";
        EXPECT_GT(share(shown(), kPipColour), kLeastPipShare) << "the preview shows the clip";
        // For review: the window at the clip's time.
        const QString folder = testsupport::renderDir() + QStringLiteral("/picture_in_picture");
        QDir().mkpath(folder);
        window()->grab().save(folder + QLatin1Char('/') +
                              QString::fromLatin1(when).replace(QLatin1Char(' '), QLatin1Char('_')) +
                              QStringLiteral(".png"));
        EXPECT_GT(share(frameAt(0.5), kMainColour), 0.5) << "the main clip shows in its own time";
    }

    static double share(const QImage& frame, const QColor& colour) {
        if (frame.isNull()) return 0;
        return double(e2e::countNear(frame, colour, kTolerance)) / (double(frame.width()) * frame.height());
    }
};

TEST_F(PictureInPictureWindowTest, AClipAfterTheMainRowsEndShowsWhenAdded) {
    ASSERT_TRUE(addMedia(ZQTrackTypeVideo, colourClip(QStringLiteral("main.mp4"), kMainColour, 1)));
    const auto pip =
        dropOnRow(ZQTrackTypePictureInPicture, colourClip(QStringLiteral("pip.mp4"), kPipColour, 2), 2.0);
    ASSERT_TRUE(pip);
    ASSERT_GT(pip->startTime().seconds(), 1.2) << "the clip lies after the main clip's end";
    ASSERT_NO_FATAL_FAILURE(check(pip, "just added"));
}

TEST_F(PictureInPictureWindowTest, AClipAfterTheMainRowsEndShowsAfterOpenReloadAndExport) {
    // A saved project: a 1 s main clip, a 2 s picture-in-picture clip from 2 s on and a 1 s sound.
    const QString main = colourClip(QStringLiteral("main.mp4"), kMainColour, 1);
    const QString second = colourClip(QStringLiteral("pip.mp4"), kPipColour, 2);
    const QString file = path(QStringLiteral("After.ve"));
    {
        using media::Time;
        using media::TimeRange;
        auto mainRow = ZQTrackModel::create(ZQTrackTypeVideo, 0);
        mainRow->trackItems().append(ZQAVVideoItem::create(
            QUrl::fromLocalFile(main), TimeRange::make(Time::zero(), Time::make(600, 600)), Time::zero()));
        auto pipRow = ZQTrackModel::create(ZQTrackTypePictureInPicture, 1);
        pipRow->trackItems().append(ZQAVVideoStackItem::create(
            QUrl::fromLocalFile(second), TimeRange::make(Time::zero(), Time::make(1200, 600)),
            Time::make(1200, 600)));
        auto audioRow = ZQTrackModel::create(ZQTrackTypeAudio, 3);
        audioRow->trackItems().append(ZQAVAudioItem::create(
            QUrl::fromLocalFile(main), TimeRange::make(Time::zero(), Time::make(600, 600)), Time::zero()));
        const auto archive =
            ZQProjectFile::encode(0, {mainRow, pipRow, ZQTrackModel::create(ZQTrackTypeText, 2), audioRow});
        ASSERT_TRUE(archive.ok());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(archive.data), archive.data.size());
    }

    // Opened with File > Open as the first thing in the program.
    ZQMainMenu* menu = window()->mainMenu();
    ASSERT_TRUE(menu);
    chooser().scriptAnswer({file});
    menu->openFileItem()->trigger();
    ASSERT_TRUE(waitFor([&] { return manager().currentFileName() == file; }, 5));
    settle();
    const auto onlyItemOf = [&](uint32_t type) -> std::shared_ptr<ZQAVBaseItem> {
        const int row = rowOfType(type);
        if (row < 0 || manager().tracklists()[row]->trackItems().size() != 1) return nullptr;
        return manager().tracklists()[row]->trackItems().first();
    };
    const auto opened = onlyItemOf(ZQTrackTypePictureInPicture);
    const auto sound = onlyItemOf(ZQTrackTypeAudio);
    ASSERT_TRUE(opened && sound);
    ASSERT_NEAR(opened->startTime().seconds(), 2.0, 1e-3);
    ASSERT_NO_FATAL_FAILURE(check(opened, "opened"));

    // An edit panel cancelled: its reload notice has the timeline file the clips in the engine again.
    struct Reload {
        const char* panel;
        std::shared_ptr<ZQAVBaseItem> item;
        ShellPanels::EditKind kind;
        const QString notice;
    };
    const Reload reloads[] = {
        {"the clip video panel", opened, ShellPanels::kVideo, AppNotification::KNotificationEditReloadVideo},
        {"the sound audio panel", sound, ShellPanels::kAudio, AppNotification::KNotificationEditReloadAudio},
    };
    for (const Reload& reload : reloads) {
        SCOPED_TRACE(reload.panel);
        apptest::NotificationRecorder notices({reload.notice});
        QWidget* panel = openEditPanel(reload.item, reload.kind);
        ASSERT_TRUE(panel);
        clickOn(child<QWidget>(panel, "cancelBtn"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        ASSERT_EQ(notices.count(reload.notice), 1) << "the panel's cancel reloads";
        ASSERT_NO_FATAL_FAILURE(check(opened, reload.panel));
    }

    // The exported film shows what the preview shows.
    const double inside = 2.5;
    const QImage preview = frameAt(inside);
    const QString film = exportFilm(QStringLiteral("after.mp4"));
    ASSERT_FALSE(film.isEmpty());
    const QImage exported = e2e::fileFrameAt(film, media::Time::makeWithSeconds(inside, 600));
    ASSERT_FALSE(exported.isNull()) << "the film reaches the clip's time";
    EXPECT_GT(share(exported, kPipColour), kLeastPipShare) << "the exported film shows the clip";
    EXPECT_NEAR(share(exported, kPipColour), share(preview, kPipColour), 0.03)
        << "the film and the preview show the clip alike";
    EXPECT_GT(share(e2e::fileFrameAt(film, media::Time::makeWithSeconds(0.5, 600)), kMainColour), 0.5);
    // The layers the export borrowed are back in the preview.
    settle();
    ASSERT_NO_FATAL_FAILURE(check(opened, "after the export"));
}

}  // namespace
