// The timeline view under load: a project of 300 clips on 12 tracks (50 pictures on the main track, 50
// sounds on two audio tracks, 200 text, filter and overlay clips on nine more), its rows showing each
// clip as a box or audio clip view. Measures the rows built after "OpenFileRelaodTrackView", one zoom
// step on a cold and on a warm cache, and one full repaint 1920 pixels wide; then the same zoom step with
// rows that move their clip views instead of making them again, with the main track's own row, with the
// application's audio, text, filter and overlay rows, with every row the application's, and with rows that
// show no clips (the view's own share). Makes its own inputs.
#include "BenchSupport.h"
#include "TimelineBenchSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackRowFactory.h"
#include "app/timeline/ZQAudioTrackView.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "platform/core/NotificationCenter.h"

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using benchsupport::line;
using benchsupport::msOf;

// A row that shows its clips as the timeline's clip views, replaced on every reload.
class ClipRow : public ZQBasicTrackTableCellView {
  public:
    ClipRow(QWidget* parent, bool reuse) : ZQBasicTrackTableCellView(parent), reuse_(reuse) {}
    void reloadSacle() override {
        if (!trackItem()) return;
        const double scale = ZQTrackManager::trackManager().timeScale();
        const auto& items = trackItem()->trackItems();
        if (!reuse_ || views_.size() != items.size()) {
            for (auto* view : views_) TimelineViews::release(view);
            views_.clear();
            for (const auto& item : items) {
                ZQBasicTrackView* view = nullptr;
                if (trackType() == ZQTrackTypeAudio)
                    view = new ZQAudioTrackView(this);
                else
                    view = new ZQWatermarkTrackView(this);
                view->setTrackType(trackType());
                view->setTrackItem(item);
                view->show();
                views_.append(view);
            }
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            const auto range = items[i]->insertRange();
            views_[i]->setFrame(QRectF(range.start.seconds() / scale * 12, 0,
                                       range.duration.seconds() / scale * 12, height()));
        }
    }

  private:
    bool reuse_;
    QList<ZQBasicTrackView*> views_;
};

double warmZoomStep(ZQTrackView& view) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        best =
            std::min(best, msOf([&] { i % 2 ? view.timeActionForZoomin() : view.timeActionForZoomout(); }));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return best;
}

media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

void makeProject(const QString& picture, const QString& sound) {
    auto& tracks = ZQTrackManager::trackManager().tracklists();
    tracks.clear();
    auto main = ZQTrackModel::create(ZQTrackTypeVideo, 0);
    for (int i = 0; i < 50; ++i)
        main->trackItems().append(ZQAVPhotoItem::create(QUrl::fromLocalFile(picture), sec(i * 3.0)));
    tracks.append(main);
    for (int t = 0; t < 2; ++t) {
        auto audio = ZQTrackModel::create(ZQTrackTypeAudio, 0);
        for (int i = 0; i < 25; ++i)
            audio->trackItems().append(ZQAVAudioItem::create(QUrl::fromLocalFile(sound), sec(i * 6.0 + t)));
        tracks.append(audio);
    }
    int made = 0;
    for (int t = 0; t < 9; ++t) {
        const uint32_t type = ZQTrackTypeText + uint32_t(t % 3);
        auto track = ZQTrackModel::create(type, 0);
        const int count = t < 2 ? 23 : 22;  // 200 in all
        for (int i = 0; i < count; ++i, ++made) {
            std::shared_ptr<ZQAVBaseItem> item;
            if (type == ZQTrackTypeText)
                item = ZQAVRichTextItem::create(QStringLiteral("Title"), {}, {}, sec(i * 5.0));
            else if (type == ZQTrackTypeFilter)
                item = ZQAVFilterItem::create(QStringLiteral("Filter"), 1, sec(i * 5.0));
            else
                item = ZQAVOverLayerItem::create(QStringLiteral("overlay"), sec(i * 5.0));
            track->trackItems().append(item);
        }
        tracks.append(track);
    }
    ZQTrackManager::reloadIndex();
    line("clips", 50 + 50 + made);
}

// 300 clips over eight rows of the application's own kinds: 50 pictures on the main track, 50 picture
// layers, 25 sounds on each of two audio tracks, 25 texts on each of two text tracks, 50 filters and 50
// overlays.
void makeEightRows(const QString& picture, const QString& sound) {
    auto& tracks = ZQTrackManager::trackManager().tracklists();
    tracks.clear();
    const auto add = [&](uint32_t type, int count, double every, auto make) {
        auto track = ZQTrackModel::create(type, 0);
        for (int i = 0; i < count; ++i) track->trackItems().append(make(sec(i * every)));
        tracks.append(track);
    };
    const QUrl pictureUrl = QUrl::fromLocalFile(picture);
    const QUrl soundUrl = QUrl::fromLocalFile(sound);
    add(ZQTrackTypeVideo, 50, 3.0, [&](media::Time at) { return ZQAVPhotoItem::create(pictureUrl, at); });
    add(ZQTrackTypePictureInPicture, 50, 4.0,
        [&](media::Time at) { return ZQAVPhotoLayerItem::create(pictureUrl, at); });
    for (int t = 0; t < 2; ++t)
        add(ZQTrackTypeAudio, 25, 6.0, [&](media::Time at) { return ZQAVAudioItem::create(soundUrl, at); });
    for (int t = 0; t < 2; ++t)
        add(ZQTrackTypeText, 25, 5.0,
            [&](media::Time at) { return ZQAVRichTextItem::create(QStringLiteral("Title"), {}, {}, at); });
    add(ZQTrackTypeFilter, 50, 4.0,
        [&](media::Time at) { return ZQAVFilterItem::create(QStringLiteral("Filter"), 1, at); });
    add(ZQTrackTypeOverlay, 50, 4.0,
        [&](media::Time at) { return ZQAVOverLayerItem::create(QStringLiteral("overlay"), at); });
    ZQTrackManager::reloadIndex();
    int clips = 0;
    for (const auto& track : tracks) clips += int(track->trackItems().size());
    line("eight_rows_clips", clips);
    line("eight_rows_rows", double(tracks.size()));
}

// The median of `steps` drag steps of `d` points each way, from where the drag began, each with the
// repaint of the timeline 1920 pixels wide that shows it.
double dragSteps(ZQTrackView& view, double d, int steps) {
    std::vector<double> times;
    for (int i = 1; i <= steps; ++i) {
        const double at = d * (i % 2 ? 1 : -1) * (1 + i % 5);
        times.push_back(msOf([&] {
            view.trackMovedViewDrag(nullptr, view.startDragPoint() + QPointF(at, 0));
            (void)view.grab();
        }));
    }
    return benchsupport::median(times);
}

// One edit step of each kind on the application's rows holding 300 clips over eight rows.
void eightRows(const QString& picture, const QString& sound) {
    makeEightRows(picture, sound);
    ZQTrackView view;
    view.resize(1920, 720);
    view.show();
    core::NotificationCenter::defaultCenter().post(AppNotification::OpenFileRelaodTrackView);
    QCoreApplication::processEvents();
    view.setTimeScale(1.0);
    view.reloadData();
    QCoreApplication::processEvents();
    double zoom = 1e300;
    for (int i = 0; i < 5; ++i) {
        zoom = std::min(zoom, msOf([&] {
                            i % 2 ? view.timeActionForZoomin() : view.timeActionForZoomout();
                            (void)view.grab();
                        }));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    line("eight_rows_zoom_step_with_repaint_ms", zoom);
    view.setTimeScale(1.0);
    view.reloadData();
    QCoreApplication::processEvents();

    // A filter moved along its row (lifted onto a track of its own when the drag starts).
    const auto clipOf = [&](int row, int index) -> ZQBasicTrackView* {
        for (ZQBasicTrackView* clip :
             view.rowAt(row)->findChildren<ZQBasicTrackView*>(Qt::FindDirectChildrenOnly))
            if (clip->trackItem() == ZQTrackManager::trackManager().tracklists()[row]->trackItems()[index])
                return clip;
        return nullptr;
    };
    int filterRow = -1, audioRow = -1;
    const auto& tracks = ZQTrackManager::trackManager().tracklists();
    for (int i = 0; i < tracks.size(); ++i) {
        if (tracks[i]->trackType() == ZQTrackTypeFilter && filterRow < 0) filterRow = i;
        if (tracks[i]->trackType() == ZQTrackTypeAudio && audioRow < 0) audioRow = i;
    }
    if (ZQBasicTrackView* filter = filterRow >= 0 ? clipOf(filterRow, 20) : nullptr) {
        view.trackTableCellViewStartDragimage(view.rowAt(filterRow), filter, 1);
        line("eight_rows_drag_step_ms", dragSteps(view, 7, 25));
        view.trackMovedViewDragEnd(nullptr, view.startDragPoint());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A sound's right edge trimmed in and out.
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i]->trackType() == ZQTrackTypeAudio) {
            audioRow = i;
            break;
        }
    if (ZQBasicTrackView* song = audioRow >= 0 ? clipOf(audioRow, 10) : nullptr) {
        song->setCheckView(true);
        view.trackTableCellViewStartDragimage(view.rowAt(audioRow), song, 3);
        line("eight_rows_trim_step_ms", dragSteps(view, -5, 25));
        view.trackMovedViewDragEnd(nullptr, view.startDragPoint());
        QCoreApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::TimelineBenchApp home(argc, argv);

    const QString picture = home.filePath("picture.png");
    const QString sound = home.filePath("sound.wav");
    if (!benchsupport::ffmpeg(
            {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=1", "-frames:v", "1", picture}) ||
        !benchsupport::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=5", sound})) {
        std::fprintf(stderr, "could not make the inputs\n");
        return 1;
    }
    makeProject(picture, sound);

    ZQTrackView view;
    view.setRowMaker([](uint32_t, QWidget* parent) { return new ClipRow(parent, false); });
    view.resize(1920, 720);
    view.show();
    QCoreApplication::processEvents();

    line("open_rows_ms", msOf([] {
             core::NotificationCenter::defaultCenter().post(AppNotification::OpenFileRelaodTrackView);
         }));
    QCoreApplication::processEvents();
    line("zoom_step_cold_ms", msOf([&] { view.timeActionForZoomin(); }));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    line("zoom_step_warm_ms", warmZoomStep(view));
    double repaint = 1e300;
    for (int i = 0; i < 3; ++i) repaint = std::min(repaint, msOf([&] { (void)view.grab(); }));
    line("repaint_1920_ms", repaint);

    view.setRowMaker([](uint32_t, QWidget* parent) { return new ClipRow(parent, true); });
    QCoreApplication::processEvents();
    line("zoom_step_warm_moving_views_ms", warmZoomStep(view));
    // The main track's own row, which re-lays its clip views on a zoom step; the other rows as at first.
    view.setRowMaker([](uint32_t type, QWidget* parent) -> ZQBasicTrackTableCellView* {
        if (type == ZQTrackTypeVideo) return TrackRowFactory::makeRow(type, parent);
        return new ClipRow(parent, false);
    });
    QCoreApplication::processEvents();
    line("zoom_step_warm_main_row_ms", warmZoomStep(view));
    // The application's own audio, text, filter and overlay rows, which re-lay their clips on a zoom step.
    view.setRowMaker([](uint32_t type, QWidget* parent) -> ZQBasicTrackTableCellView* {
        if (type >= ZQTrackTypeAudio && type <= ZQTrackTypeOverlay)
            return TrackRowFactory::makeRow(type, parent);
        return new ClipRow(parent, true);
    });
    QCoreApplication::processEvents();
    line("zoom_step_warm_app_rows_ms", warmZoomStep(view));
    view.setRowMaker(&TrackRowFactory::makeRow);
    QCoreApplication::processEvents();
    line("zoom_step_warm_all_app_rows_ms", warmZoomStep(view));
    view.setRowMaker([](uint32_t, QWidget* parent) { return new ZQBasicTrackTableCellView(parent); });
    QCoreApplication::processEvents();
    line("zoom_step_view_only_ms", warmZoomStep(view));
    eightRows(picture, sound);
    return 0;
}
