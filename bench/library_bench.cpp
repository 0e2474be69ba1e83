// The media library's data: storing 5,000 records as one import batch and one by one (each its own
// check-and-insert transaction), listing them by every sort code both ways, listing 1,000 picture rows
// whose covers were deleted (and how long the background takes to make them again), and making the
// records of a folder of 100 small media files with their covers written. Makes its inputs in a temporary
// folder; prints `name: value` lines.
#include "BenchSupport.h"

#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"
#include "app/project/AppSettings.h"
#include "platform/core/Folders.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WorkerPool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The id and path follow i, but the name is scrambled so that sorting by name has work to do: i =
// 1 gives song 2919 and i = 2 gives song 838. 7919 shares no factor with 5000, so 5,000 records
// get 5,000 different names.
std::shared_ptr<ZQReAudioEntity> record(int i) {
    auto audio = ZQReAudioEntity::create();
    audio->setFid(QString::number(1600000000000LL + i));
    audio->setFileName(QString("song %1.mp3").arg((i * 7919) % 5000));
    audio->setFilePath(QString("/music/album %1/song %2.mp3").arg(i / 100).arg(i));
    audio->setFileSize(" 3.2 MB");
    // Minutes step by 13 and wrap at 60, and both parts are padded to two digits: i = 61 gives
    // 00:13:01.
    audio->setDuration(QString("00:%1:%2").arg((i * 13) % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')));
    audio->setAudioFormat("mp3");
    audio->setAudioChannel("2 Channels");
    audio->setAudioHz("44100 HZ");
    audio->setAudioBitRate("128 kbps");
    return audio;
}

void print(const char* name, double value) {
    std::printf("%s: %.2f\n", name, value);
}

// Records made one after another, as the import does, until every cover is on disk.
double recordsPerSecond(const QStringList& files, bool pictures) {
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) {
        if (pictures)
            ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(file));
        else
            ZQReVideoEntity::createWithFileUrl(QUrl::fromLocalFile(file), {}, {});
    }
    // Covers are written on the worker pool after the calls return. Without this wait the rate
    // would leave out most of that work, and what was left over would slow the next measurement.
    core::WorkerPool::global().waitUntilIdle();
    return double(files.size()) / (double(timer.nsecsElapsed()) / 1e9);
}

// A fresh store in its own folder under `dir`.
ZQDatabaseUtil& freshStore(const QTemporaryDir& dir, const QString& name) {
    // The order matters: the old store is dropped, the root folder moved, and only then is
    // instance() asked for the store, so that it belongs to the new folder. References from an
    // earlier call must not be used after this.
    ZQDatabaseUtil::resetForTesting();
    core::Folders::setOverrideRoot(dir.filePath(name));
    return ZQDatabaseUtil::instance();
}

double secondsSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // Keeps the settings in the temporary folder, so a run neither reads nor changes the user's
    // own.
    core::UserDefaults::setStandardFilePath(dir.filePath("settings.conf"));

    ZQDatabaseUtil::Records batch;
    // Built before the timer starts, so the batch figure holds the insert alone.
    for (int i = 0; i < 5000; ++i) batch.append(record(i));
    QElapsedTimer timer;
    {
        ZQDatabaseUtil& db = freshStore(dir, "batch");
        timer.start();
        // Failed checks go to stderr and the run continues, which leaves only `name: value` lines
        // on stdout.
        if (!db.insertResources(batch)) std::fprintf(stderr, "the batch insert failed\n");
        print("library_insert_5000_records_batch_seconds", secondsSince(timer));
    }

    // The batch store's reference ended with its block, so replacing that store here leaves
    // nothing pointing to it. This second store serves all the listings below.
    ZQDatabaseUtil& db = freshStore(dir, "home");
    timer.restart();
    // Here each record is built inside the timed loop, so this figure includes making the records
    // as well as their 5,000 transactions.
    for (int i = 0; i < 5000; ++i) db.insertResource(record(i));
    const double insertSeconds = secondsSince(timer);
    print("library_insert_5000_records_seconds", insertSeconds);
    print("library_inserts_per_second", 5000.0 / insertSeconds);

    timer.restart();
    // Type 0 does not narrow the listing to one media type: the sorted calls below use it too and
    // expect all 5,000 audio records.
    const auto unsorted = db.getResourceWithType(0);
    print("library_list_5000_first_unsorted_ms", double(timer.nsecsElapsed()) / 1e6);
    for (int64_t sort = 0; sort <= 3; ++sort) {
        for (const bool asc : {true, false}) {
            timer.restart();
            const auto records = db.getResourceWithType(0, sort, asc);
            // Taken before the label is built and the count checked, so neither is part of the
            // time.
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const QByteArray name = QString("library_list_5000_by_%1_%2_ms")
                                        .arg(ZQDatabaseUtil::sortColumn(sort), asc ? "asc" : "desc")
                                        .toUtf8();
            if (records.size() != 5000) std::fprintf(stderr, "listed %lld records\n", (long long)records.size());
            print(name.constData(), ms);
        }
    }

    // 1,000 picture rows (a 1920 x 1080 picture under 1,000 names) whose covers were all deleted.
    const QString media = dir.filePath("media");
    QDir().mkpath(media);
    {
        QImage big(1920, 1080, QImage::Format_RGB32);
        big.fill(QColor(40, 120, 200));
        const QString first = QDir(media).filePath("photo 0.jpg");
        big.save(first, "JPEG", 90);
        ZQDatabaseUtil::Records pictures;
        for (int i = 0; i < 1000; ++i) {
            const QString path = QDir(media).filePath(QString("photo %1.jpg").arg(i));
            // Photo 0 is the file just saved, so only the other 999 names need a copy.
            if (i > 0) QFile::copy(first, path);
            auto picture = ZQReImageEntity::create();
            picture->setFid(QString::number(1700000000000LL + i));
            picture->setFileName(QFileInfo(path).fileName());
            picture->setFilePath(path);
            picture->setFileSize(" 1.0 MB");
            // The cover is named after the record's id, so the rows have separate covers although
            // their pictures are identical.
            picture->setCoverPath(QDir(AppSettings::pathForCoverDir()).filePath(picture->fid() + ".jpg"));
            picture->setImagePix("1920x1080");
            picture->setImageFormat("jpg");
            pictures.append(picture);
        }
        db.insertResources(pictures);
        // Leaves the rows pointing at covers that are no longer on disk, the state this part
        // measures. It also empties the folder, so the later count sees only covers made again.
        for (const QString& cover : QDir(AppSettings::pathForCoverDir()).entryList(QDir::Files))
            QFile::remove(QDir(AppSettings::pathForCoverDir()).filePath(cover));
        timer.restart();
        // Asking for images keeps out the 5,000 audio rows in the same store. The call returns
        // while covers are still being made, so the first figure is the caller's wait; the second,
        // from the same timer, runs from the start of the listing until the pool is idle.
        const auto listed = db.getResourceWithType(ZQResourceFileTypeImage, ZQDatabaseUtil::SortByFid, true);
        print("library_list_1000_pictures_without_covers_ms", double(timer.nsecsElapsed()) / 1e6);
        if (listed.size() != 1000) std::fprintf(stderr, "listed %lld pictures\n", (long long)listed.size());
        core::WorkerPool::global().waitUntilIdle();
        print("library_1000_picture_covers_made_again_in_background_seconds", secondsSince(timer));
        const auto made = QDir(AppSettings::pathForCoverDir()).entryList(QDir::Files).size();
        // The check expects two files in the cover folder for each of the 1,000 pictures.
        if (made != 2000) std::fprintf(stderr, "%lld covers made again\n", (long long)made);
    }

    // A folder of 100 small videos (one clip copied under 100 names) and 100 pictures.
    const QString clip = QDir(media).filePath("source.mp4");
    const QString picture = QDir(media).filePath("source.jpg");
    // Each source is encoded once and then copied, since encoding 100 clips would lengthen the
    // setup without changing what is measured. If either encode fails there is nothing to import,
    // so the run stops.
    if (!benchsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=2", "-c:v", "libx264",
                               "-preset", "veryfast", "-pix_fmt", "yuv420p", clip}) ||
        !benchsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=1", "-frames:v", "1", picture})) {
        std::fprintf(stderr, "cannot make the inputs\n");
        return 1;
    }
    QStringList videos, pictures;
    for (int i = 0; i < 100; ++i) {
        videos.append(QDir(media).filePath(QString("clip %1.mp4").arg(i)));
        pictures.append(QDir(media).filePath(QString("picture %1.jpg").arg(i)));
        QFile::copy(clip, videos.last());
        QFile::copy(picture, pictures.last());
    }
    // All copies exist before the first timer starts. The video run waits for its covers before
    // returning, so the picture run starts with an idle pool.
    print("library_video_records_with_covers_per_second", recordsPerSecond(videos, false));
    print("library_picture_records_with_covers_per_second", recordsPerSecond(pictures, true));
    // Lets go of the store while its folder still exists; the temporary folder is deleted when
    // main returns.
    ZQDatabaseUtil::resetForTesting();
    return 0;
}
