// The open project's file: encode, decode, save and the whole open with its one rebuild, for 20, 200 and
// 1,000 clips over 10 tracks. Makes its own clip and sound with the ffmpeg tool and works in a temporary
// home. Goals: 200 clips opened and playable under 1 s; any save under 200 ms.
#include "BenchSupport.h"

#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackType.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "platform/core/Folders.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Measures one project at each of three sizes in turn. makeProject builds the tracks, which go to
// both the shared builder and the shared track manager; the project is then encoded in memory,
// saved through the manager and decoded from the encoded bytes. After builder and manager are
// cleared, the saved file is opened and the event loop turned until the builder has announced its
// rebuilds. settle drains queued events before the timed stages, so that leftover work is not
// measured with them.
media::Time sec(double s) {
    return media::Time::makeWithSeconds(s, 600);
}

double elapsedMs(const QElapsedTimer& timer) {
    // Nanoseconds keep the fraction that elapsed() would drop: 1,250,000 ns gives 1.25 ms.
    return double(timer.nsecsElapsed()) / 1e6;
}

// `clips` items over 10 rows: main video, 2 picture-in-picture, 3 audio, 2 text, filter, overlay.
ZQTrackManager::TrackList makeProject(int clips, const QUrl& video, const QUrl& sound) {
    // Indexed by row, so the order here also decides which kind of item a row gets in the switch
    // below; the length has to match the 10 in the row arithmetic.
    const uint32_t types[10] = {ZQTrackTypeVideo, ZQTrackTypePictureInPicture,  ZQTrackTypePictureInPicture,  ZQTrackTypeAudio,
                                ZQTrackTypeAudio, ZQTrackTypeAudio, ZQTrackTypeText, ZQTrackTypeText,
                                ZQTrackTypeFilter, ZQTrackTypeOverlay};
    ZQTrackManager::TrackList tracks;
    for (int row = 0; row < 10; ++row) tracks.append(ZQTrackModel::create(types[row], row));
    const auto oneSecond = media::TimeRange::make(sec(0), sec(1));
    for (int i = 0; i < clips; ++i) {
        const int row = i % 10;
        // Clip 37 lands on row 7, a text row, at 3 s. The integer division gives whole seconds, so
        // 200 clips start at seconds 0 to 19 and the one-second clips of a row sit end to end.
        const double at = double(i / 10);
        std::shared_ptr<ZQAVBaseItem> item;
        switch (types[row]) {
            case ZQTrackTypeVideo: item = ZQAVVideoItem::create(video, oneSecond, sec(at)); break;
            case ZQTrackTypePictureInPicture: item = ZQAVVideoStackItem::create(video, oneSecond, sec(at)); break;
            case ZQTrackTypeAudio: item = ZQAVAudioItem::create(sound, oneSecond, sec(at)); break;
            case ZQTrackTypeText: item = ZQAVTextLayerItem::create(QStringLiteral("Title %1").arg(i), 30, sec(at)); break;
            case ZQTrackTypeFilter: item = ZQAVFilterItem::create(QStringLiteral("Warm"), 3, sec(at)); break;
            default: item = ZQAVOverLayerItem::create(QStringLiteral("169Star"), sec(at)); break;
        }
        tracks[row]->trackItems().append(item);
    }
    return tracks;
}

// Makes several passes, because handling one event can post another. It waits for nothing: with no
// events pending, a pass returns at once.
void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VT_AUDIO_SINK", "silent");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Folders and settings are redirected before the shared manager and builder are first used
    // below, so that they find the temporary paths already in place.
    core::Folders::setOverrideRoot(home.filePath(QStringLiteral("home")));
    core::UserDefaults::setStandardFilePath(home.filePath(QStringLiteral("config/Morvella.conf")));

    const QString video = home.filePath(QStringLiteral("clip.mp4"));
    const QString sound = home.filePath(QStringLiteral("sound.wav"));
    if (!benchsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=3", "-f", "lavfi",
                               "-i", "sine=frequency=440:duration=3", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                               "-c:a", "aac", "-shortest", video}) ||
        !benchsupport::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=660:duration=3", sound})) {
        std::fprintf(stderr, "cannot make the inputs\n");
        return 1;
    }

    auto& manager = ZQTrackManager::trackManager();
    auto& builder = ZQAVBuilder::sharedInstance();
    int rebuilds = 0;
    // Registered once for the three sizes. The count also runs during setup, which is why it is
    // set back to 0 before each open.
    core::NotificationCenter::defaultCenter().addObserver(ZQAVBuilder::kUpdatePlayerNotification,
                                                          [&rebuilds](const core::Notification&) { ++rebuilds; });
    for (int clips : {20, 200, 1000}) {
        builder.clear();
        const auto tracks = makeProject(clips, QUrl::fromLocalFile(video), QUrl::fromLocalFile(sound));
        for (const auto& track : tracks)
            for (const auto& item : track->trackItems()) builder.addAssetWithUpdate(item, false);
        // The save below is given just a path, so the project has to be in the manager first.
        manager.tracklists() = tracks;
        settle();

        QElapsedTimer timer;
        timer.start();
        const auto archive = ZQProjectFile::encode(builder.preViewRatio(), tracks);
        const double encodeMs = elapsedMs(timer);

        const QString file = home.filePath(QStringLiteral("p%1.ve").arg(clips));
        timer.restart();
        const core::Error saved = manager.saveCurrentVallueWithFilePath(file);
        const double saveMs = elapsedMs(timer);

        timer.restart();
        const auto decoded = ZQProjectFile::decode(archive.data);
        const double decodeMs = elapsedMs(timer);

        builder.clear();
        manager.tracklists().clear();
        settle();
        // Has to come after settle(): a rebuild announced because of the clearing would otherwise
        // count towards the two that mark the end of the open, and the time would come out too
        // short.
        rebuilds = 0;
        timer.restart();
        const core::Error opened = manager.openFile(file);
        // The ratio's own rebuild inside the open, then the project's on the next turn of the main loop.
        constexpr int kRebuildsOfAnOpen = 2;
        // The clock runs on after openFile returns, until the second notification. Polling without
        // a sleep adds no delay of its own, and the 60 s limit ends the loop if a notification
        // does not come.
        while (rebuilds < kRebuildsOfAnOpen && elapsedMs(timer) < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double openMs = elapsedMs(timer);
        const bool playable = builder.player()->playItem() != nullptr;

        // Checked after the last timing, so the checks cost no measured time. A failure at one
        // size ends the run before the larger ones.
        if (!archive.ok() || !saved.isNull() || !decoded.ok() || !opened.isNull() || !playable) {
            std::fprintf(stderr, "failed at %d clips\n", clips);
            return 1;
        }
        std::printf("project_bytes_%d: %lld\n", clips, (long long)archive.data.size());
        std::printf("encode_ms_%d: %.1f\n", clips, encodeMs);
        std::printf("save_ms_%d: %.1f\n", clips, saveMs);
        std::printf("decode_ms_%d: %.1f\n", clips, decodeMs);
        std::printf("open_with_rebuild_ms_%d: %.1f\n", clips, openMs);
        std::fflush(stdout);
    }
    return 0;
}
