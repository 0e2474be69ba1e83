// Export: files that decode back as they were made, colour kept, temporary files and existing targets
// handled on cancel and failure, and the mode the written file gets. An export first removes the temporary
// files killed exports to the same target left in its folder (their writer, a child killed with SIGKILL, is
// gone) and keeps those a running export holds and every other file; on a file system without locks it
// writes all the same. At the application's end every export stops and its temporary file goes, even one
// whose worker is stuck in its source (the end is told that one has not stopped) or one completed but not
// yet moved.
#include "MediaTestSupport.h"
#include "StuckSource.h"
#include "TestSupport.h"

#include "platform/core/ExportTemporaryFiles.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetFrameSource.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/ExportSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryFileWriterChild.h"
#include "tests/support/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace media;
using namespace std::string_literals;
using testsupport::fixture;

namespace media {

// A session's status by its name in the cases' messages.
void PrintTo(ExportSession::Status status, std::ostream* out) {
    static const char* const names[] = {"Unknown",   "Waiting", "Exporting",
                                        "Completed", "Failed",  "Cancelled"};
    const auto index = size_t(status);
    *out << (index < std::size(names) ? names[index] : "?");
}

}  // namespace media

namespace {

// Runs `session` to its end; answers whether it ended in time.
bool runToEnd(ExportSession& session) {
    bool done = false;
    session.exportAsynchronously([&] { done = true; });
    return testsupport::waitUntil([&] { return done; }, 60000);
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A source that hands out another source's frames and acts at one frame: cancels the session, or fails.
class InterruptingSource : public AssetFrameSource {
public:
    InterruptingSource(std::shared_ptr<const Asset> asset, int atFrame, bool fail)
        : AssetFrameSource(std::move(asset)), atFrame_(atFrame), fail_(fail) {}
    ExportSession* session = nullptr;
    Picture videoFrameAt(const Time& time, const QSize& size) override {
        if (frames_++ == atFrame_) {
            if (fail_) return {{}, core::Error("test", 7, "no picture here")};
            session->cancelExport();
        }
        return AssetFrameSource::videoFrameAt(time, size);
    }

private:
    int atFrame_;
    bool fail_;
    int frames_ = 0;
};

// A source that counts the calls it serves (and those under way), and can cancel the session at a
// picture or fail at an audio span.
class CountingSource : public AssetFrameSource {
public:
    CountingSource(std::shared_ptr<const Asset> asset, int cancelAtFrame, int failAtAudioCall)
        : AssetFrameSource(std::move(asset)), cancelAtFrame_(cancelAtFrame), failAtAudioCall_(failAtAudioCall) {}
    ExportSession* session = nullptr;
    std::atomic<int> calls{0}, underWay{0};

    Picture videoFrameAt(const Time& time, const QSize& size) override {
        const Counted counted(*this);
        if (frames_++ == cancelAtFrame_) session->cancelExport();
        return AssetFrameSource::videoFrameAt(time, size);
    }
    core::Error audioSamples(const Time& start, int frameCount, const AudioFormat& format, float* out) override {
        const Counted counted(*this);
        if (audioCalls_++ == failAtAudioCall_) return core::Error("test", 8, "no sound here");
        return AssetFrameSource::audioSamples(start, frameCount, format, out);
    }

private:
    struct Counted {
        explicit Counted(CountingSource& s) : source(s) {
            ++source.calls;
            ++source.underWay;
        }
        ~Counted() { --source.underWay; }
        CountingSource& source;
    };
    int cancelAtFrame_, failAtAudioCall_;
    int frames_ = 0, audioCalls_ = 0;
};

}  // namespace

TEST(ExportSession, NothingReadsTheSourceOnceTheSessionHasEnded) {
    struct Case {
        const char* name;
        int cancelAtFrame, failAtAudioCall;
        QSize renderSize;  // empty: the source's own
        ExportSession::Status status;
        ExportError code;
    } cases[] = {
        {"cancelled mid-way", 25, -1, {}, ExportSession::Status::Cancelled, ExportError::Cancelled},
        {"audio failing mid-way", -1, 12, {}, ExportSession::Status::Failed, ExportError::SourceFailed},
        // The pictures and the sound are under way before the encoders open; these cannot open.
        {"encoder refusing the size", -1, -1, QSize(1, 1), ExportSession::Status::Failed,
         ExportError::InvalidSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto source = std::make_shared<CountingSource>(Asset::forUrl(fixture("clip_av.mp4")), c.cancelAtFrame,
                                                       c.failAtAudioCall);
        ExportSession session(source);
        source->session = &session;
        session.setOutputPath(dir.filePath("movie.mp4"));
        if (!c.renderSize.isEmpty()) session.setRenderSize(c.renderSize);
        ASSERT_TRUE(runToEnd(session));
        EXPECT_EQ(session.status(), c.status);
        EXPECT_EQ(session.error().code, int(c.code)) << session.error().message.toStdString();
        // Every stage stopped before the end was reported: no call under way, and none comes later.
        EXPECT_EQ(source->underWay.load(), 0);
        const int calls = source->calls.load();
        QThread::msleep(100);
        EXPECT_EQ(source->calls.load(), calls);
        EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    }
}

TEST(ExportSession, ExportsDecodeBackWithDurationFramesSizeAndAudio) {
    const char* types[] = {"mp4", "mov", "m4a"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("export.%1").arg(type));
        ExportSession session(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("clip_av.mp4"))));
        session.setOutputPath(out);
        session.setRenderSize(QSize(320, 240));
        ASSERT_TRUE(runToEnd(session));
        ASSERT_EQ(session.status(), ExportSession::Status::Completed) << session.error().message.toStdString();
        EXPECT_EQ(session.progress(), 1.0f);
        EXPECT_FALSE(QFile::exists(out));  // not before the caller says so
        ASSERT_TRUE(session.moveOutputIntoPlace().isNull());
        EXPECT_EQ(filesIn(dir.path()), QStringList{QFileInfo(out).fileName()});  // no temporary file left

        auto asset = Asset::load(out);
        ASSERT_TRUE(asset->isReadable()) << asset->error().message.toStdString();
        EXPECT_NEAR(asset->duration().seconds(), 2.0, 1.0 / 30);
        const QList<AssetTrack> audio = asset->tracksWithMediaType(MediaType::Audio);
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio[0].codecName(), "aac");
        EXPECT_NEAR(audio[0].timeRange().duration.seconds(), 2.0, 1.0 / 30);
        // The tone comes back at its place: no priming delay, right phase.
        auto audioDecoder = DecoderPool::shared().checkOutAudio(audio[0], {44100, 1, AudioFormat::SampleType::Float32});
        ASSERT_TRUE(audioDecoder.decoder);
        std::vector<float> s(8192);
        ASSERT_TRUE(audioDecoder.decoder->read(Time::zero(), 8192, s.data()).isNull());
        EXPECT_EQ(mediatest::bestSineLag(s, 1, 440, 44100, 2048, 4096, 45), 0);

        const QList<AssetTrack> video = asset->tracksWithMediaType(MediaType::Video);
        if (QString(type) == "m4a") {
            EXPECT_TRUE(video.isEmpty());
            continue;
        }
        ASSERT_EQ(video.size(), 1);
        EXPECT_EQ(video[0].naturalSize(), QSize(320, 240));
        EXPECT_EQ(video[0].codecName(), "h264");
        EXPECT_NEAR(video[0].nominalFrameRate(), 30.0, 0.01);
        auto decoder = DecoderPool::shared().checkOutVideo(video[0]);
        ASSERT_TRUE(decoder.decoder);
        int frames = 0;
        for (;; ++frames) {
            auto r = decoder.decoder->nextFrame();
            if (!r.error.isNull()) break;
            EXPECT_EQ(mediatest::frameNumber(r.frame.image), frames);
            EXPECT_EQ(r.frame.time, Time::make(frames, 30));
        }
        EXPECT_EQ(frames, 60);  // the last frame too
        // Every packet carried its duration, the last one too: the track lasts exactly 60 frames.
        EXPECT_EQ(video[0].timeRange().duration, Time::make(2, 1));
    }
}

TEST(ExportSession, GreyRampSurvivesDecodeExportDecode) {
    QTemporaryDir dir;
    const QString ramp = dir.filePath("ramp.mp4");
    // Video-range grey from 16 to 235 across 256 columns, encoded losslessly.
    ASSERT_TRUE(mediatest::runFfmpeg({"-f", "lavfi", "-i", "color=black:s=256x64:r=30:d=0.5", "-vf",
                                      "format=yuv444p,geq=lum='16+X*219/255':cb=128:cr=128", "-c:v", "libx264", "-qp",
                                      "0", "-pix_fmt", "yuv444p", ramp}));
    auto source = Asset::forUrl(ramp);
    ASSERT_TRUE(source->isReadable());
    const QString out = dir.filePath("ramp_export.mp4");
    ExportSession session(std::make_shared<AssetFrameSource>(source));
    session.setOutputPath(out);
    ASSERT_TRUE(runToEnd(session));
    ASSERT_EQ(session.status(), ExportSession::Status::Completed) << session.error().message.toStdString();
    ASSERT_TRUE(session.moveOutputIntoPlace().isNull());

    auto before = DecoderPool::shared().checkOutVideo(source->tracks().value(0));
    auto after = DecoderPool::shared().checkOutVideo(Asset::load(out)->tracks().value(0));
    ASSERT_TRUE(before.decoder && after.decoder);
    const QImage a = before.decoder->frameAt(Time::make(7, 30)).frame.image;
    const QImage b = after.decoder->frameAt(Time::make(7, 30)).frame.image;
    ASSERT_EQ(a.size(), b.size());
    int worst = 0;
    for (int x = 0; x < a.width(); ++x) {
        const int grey = qGray(a.pixel(x, 32));
        EXPECT_NEAR(grey, x, 1) << "source column " << x;
        worst = std::max(worst, std::abs(qGray(b.pixel(x, 32)) - grey));
    }
    EXPECT_LE(worst, 2);
}

TEST(ExportSession, OutputCarriesTheSourceColourTags) {
    QTemporaryDir dir;
    const QString src = dir.filePath("tagged.mp4");
    ASSERT_TRUE(mediatest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=0.3", "-vf",
                                      "scale=out_color_matrix=bt709:out_range=pc,format=yuv420p", "-c:v", "libx264",
                                      "-colorspace", "bt709", "-color_range", "pc", "-color_primaries", "bt709",
                                      "-color_trc", "bt709", src}));
    ExportSession session(std::make_shared<AssetFrameSource>(Asset::forUrl(src)));
    session.setOutputPath(dir.filePath("out.mov"));
    ASSERT_TRUE(runToEnd(session));
    ASSERT_EQ(session.status(), ExportSession::Status::Completed);
    ASSERT_TRUE(session.moveOutputIntoPlace().isNull());
    const ColorTags tags = Asset::load(dir.filePath("out.mov"))->tracks().value(0).colorTags();
    EXPECT_EQ(tags, (ColorTags{AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709}));

    // An untagged source is written with the tags it was encoded with: BT.601, limited, below 720 lines.
    ExportSession untagged(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("clip_noaudio.mp4"))));
    untagged.setOutputPath(dir.filePath("untagged.mp4"));
    ASSERT_TRUE(runToEnd(untagged));
    ASSERT_TRUE(untagged.moveOutputIntoPlace().isNull());
    const ColorTags written = Asset::load(dir.filePath("untagged.mp4"))->tracks().value(0).colorTags();
    EXPECT_EQ(written.matrix, AVCOL_SPC_SMPTE170M);
    EXPECT_EQ(written.range, AVCOL_RANGE_MPEG);
}

TEST(ExportSession, CancelOrFailureLeavesNoFileAndKeepsTheOlderOne) {
    struct Case {
        bool fail;
        int atFrame;
        ExportSession::Status status;
        ExportError code;
    } cases[] = {
        {false, 0, ExportSession::Status::Cancelled, ExportError::Cancelled},
        {false, 20, ExportSession::Status::Cancelled, ExportError::Cancelled},
        {true, 20, ExportSession::Status::Failed, ExportError::SourceFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atFrame);
        QTemporaryDir dir;
        const QString out = dir.filePath("movie.mp4");
        {
            QFile old(out);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older export");
        }
        auto source = std::make_shared<InterruptingSource>(Asset::forUrl(fixture("clip_av.mp4")), c.atFrame, c.fail);
        ExportSession session(source);
        source->session = &session;
        session.setOutputPath(out);
        ASSERT_TRUE(runToEnd(session));
        EXPECT_EQ(session.status(), c.status);
        EXPECT_EQ(session.error().domain, QString(exportErrorDomain()));
        EXPECT_EQ(session.error().code, int(c.code));
        EXPECT_EQ(filesIn(dir.path()), QStringList{"movie.mp4"});
        EXPECT_EQ(readAll(out), QByteArray("an older export"));
        EXPECT_EQ(session.moveOutputIntoPlace().code, int(ExportError::NoOutput));
        EXPECT_EQ(readAll(out), QByteArray("an older export"));
    }
}

TEST(ExportSession, CompletedExportNotMovedIsRemovedWithTheSession) {
    QTemporaryDir dir;
    {
        ExportSession session(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("audio.wav"))));
        session.setOutputPath(dir.filePath("sound.m4a"));
        ASSERT_TRUE(runToEnd(session));
        ASSERT_EQ(session.status(), ExportSession::Status::Completed);
        EXPECT_TRUE(QFile::exists(session.temporaryOutputPath()));
        EXPECT_TRUE(session.temporaryOutputPath().startsWith(dir.path()));
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(ExportSession, RefusesWhatItCannotWrite) {
    QTemporaryDir dir;
    struct Case {
        QString path;
        ExportError code;
    } cases[] = {
        {dir.filePath("movie.avi"), ExportError::InvalidSettings},
        {dir.filePath("no/such/folder/movie.mp4"), ExportError::WriteFailed},
        {QString(), ExportError::InvalidSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ExportSession session(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("clip_av.mp4"))));
        session.setOutputPath(c.path);
        ASSERT_TRUE(runToEnd(session));
        EXPECT_EQ(session.status(), ExportSession::Status::Failed);
        EXPECT_EQ(session.error().code, int(c.code)) << session.error().message.toStdString();
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(ExportSession, ExportsATimeRangeAtAnotherSize) {
    QTemporaryDir dir;
    const QString out = dir.filePath("part.mp4");
    ExportSession session(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("clip_rotated90.mp4"))));
    session.setOutputPath(out);
    session.setRenderSize(QSize(90, 160));
    session.setTimeRange(TimeRange::make(Time::make(10, 30), Time::make(15, 30)));
    ASSERT_TRUE(runToEnd(session));
    ASSERT_EQ(session.status(), ExportSession::Status::Completed);
    ASSERT_TRUE(session.moveOutputIntoPlace().isNull());
    auto asset = Asset::load(out);
    const AssetTrack track = asset->tracks().value(0);
    EXPECT_EQ(track.naturalSize(), QSize(90, 160));
    EXPECT_NEAR(asset->duration().seconds(), 0.5, 1.0 / 30);
    auto decoder = DecoderPool::shared().checkOutVideo(track);
    // The first output frame is source frame 10, upright (its block bottom-left, see the asset test).
    const QImage first = decoder.decoder->frameAt(Time::zero()).frame.image;
    EXPECT_EQ(mediatest::frameNumber(first, QRect(2, 160 - 14, 10, 10)), 10);
}

namespace {

// Sets the process's file-creation mask for one scope.
class MaskScope {
  public:
    explicit MaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~MaskScope() { ::umask(old_); }

  private:
    mode_t old_;
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

}  // namespace

TEST(ExportSession, ANewFileFollowsTheUserMaskAndAReplacedFileKeepsItsMode) {
    struct Case {
        mode_t mask;
        int existing;  // the mode of a file already at the target; -1 for none
        mode_t expected;
    } cases[] = {
        {022, -1, 0644},
        {077, -1, 0600},
        {002, -1, 0664},
        {022, 0640, 0640},
        {077, 0666, 0666},
        {022, 0444, 0444},
        // set-user-ID, set-group-ID and sticky bits stay with the file that had them
        {022, 06755, 0755},
        {022, 01664, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("mask %1, existing %2").arg(c.mask, 0, 8).arg(c.existing, 0, 8).toStdString());
        QTemporaryDir dir;
        const QString out = dir.filePath("sound.m4a");
        if (c.existing >= 0) {
            QFile old(out);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older export");
            old.close();
            ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), mode_t(c.existing)), 0);
        }
        const MaskScope mask(c.mask);
        ExportSession session(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("audio.wav"))));
        session.setOutputPath(out);
        ASSERT_TRUE(runToEnd(session));
        ASSERT_EQ(session.status(), ExportSession::Status::Completed);
        ASSERT_TRUE(session.moveOutputIntoPlace().isNull());
        EXPECT_EQ(modeOf(out), c.expected);
        EXPECT_TRUE(Asset::load(out)->isReadable());
        EXPECT_EQ(filesIn(dir.path()), QStringList{"sound.m4a"});
    }
}

TEST(ExportSession, AnExportRemovesWhatKilledExportsToItsFileLeftAndNothingElse) {
    QTemporaryDir dir;
    testsupport::TemporaryFileWriterChild running(dir.filePath(".film.export-XXXXXX.mp4"));
    testsupport::TemporaryFileWriterChild killedMovie(dir.filePath(".film.export-XXXXXX.mp4"));
    testsupport::TemporaryFileWriterChild killedSound(dir.filePath(".sound.export-XXXXXX.m4a"));
    killedMovie.kill();
    killedSound.kill();
    // Named as temporary files are, but made by hand; and names of no temporary file.
    const QStringList others{".sound.export-take02.m4a", ".film.export-Ab12C.mp4", "film.export-Ab12Cd.mp4",
                             ".film.export-Ab12Cd.mkv"};
    for (const QString& name : others) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a temporary file");
    }
    auto left = [&] {
        QStringList files = filesIn(dir.path());
        files.sort();
        return files;
    };
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    const QString runningFile = QFileInfo(running.path()).fileName();
    const QString killedMovieFile = QFileInfo(killedMovie.path()).fileName();

    // An export to "sound.m4a" takes the killed sound export's file only.
    ExportSession sound(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("audio.wav"))));
    sound.setOutputPath(dir.filePath("sound.m4a"));
    ASSERT_TRUE(runToEnd(sound));
    ASSERT_EQ(sound.status(), ExportSession::Status::Completed);
    ASSERT_TRUE(sound.moveOutputIntoPlace().isNull());
    EXPECT_EQ(left(), sorted(others + QStringList{"sound.m4a", runningFile, killedMovieFile}));

    // An export to "film.mp4" takes the killed film export's file, and not the running one's.
    ExportSession film(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("clip_av.mp4"))));
    film.setOutputPath(dir.filePath("film.mp4"));
    ASSERT_TRUE(runToEnd(film));
    ASSERT_EQ(film.status(), ExportSession::Status::Completed);
    ASSERT_TRUE(film.moveOutputIntoPlace().isNull());
    EXPECT_EQ(left(), sorted(others + QStringList{"sound.m4a", "film.mp4", runningFile}));
}

TEST(ExportSession, OnAFileSystemWithoutLocksTheExportIsWrittenAllTheSame) {
    const struct {
        int error;
        const char* name;
    } cases[] = {{ENOLCK, "ENOLCK"}, {EOPNOTSUPP, "EOPNOTSUPP"}, {ENOSYS, "ENOSYS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const tempfiles::FileSystemFailures noLocks(c.error, 0);
        ExportSession session(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("clip_av.mp4"))));
        session.setOutputPath(dir.filePath("film.mp4"));
        ASSERT_TRUE(runToEnd(session));
        ASSERT_EQ(session.status(), ExportSession::Status::Completed)
            << session.error().message.toStdString();
        ASSERT_TRUE(session.moveOutputIntoPlace().isNull());
        EXPECT_EQ(filesIn(dir.path()), QStringList{"film.mp4"});
        auto asset = Asset::load(dir.filePath("film.mp4"));
        ASSERT_TRUE(asset->isReadable()) << asset->error().message.toStdString();
        EXPECT_NEAR(asset->duration().seconds(), 2.0, 1.0 / 30);
    }
}

using mediatest::StuckSource;

TEST(ExportSession, ATemporaryFileBearsItsMarkAndBeginsAsAnUnfinishedMovie) {
    // What the clean-up goes by once a writer is killed: the mark, there from the file's creation on, and,
    // where a file system keeps no marks, the start of a movie whose writer has not finished it.
    for (const char* type : {"mp4", "mov", "m4a"}) {
        SCOPED_TRACE(type);
        QTemporaryDir dir;
        auto source = std::make_shared<StuckSource>(Asset::forUrl(fixture("clip_av.mp4")), 10, type == "m4a"s);
        ExportSession session(source);
        session.setOutputPath(dir.filePath(QStringLiteral("film.%1").arg(type)));
        bool ended = false;
        session.exportAsynchronously([&] { ended = true; });
        ASSERT_TRUE(source->waitUntilStuck());
        const QString file = session.temporaryOutputPath();
        EXPECT_TRUE(tempfiles::marked(file));
        // The writer puts the start of the movie down as it opens.
        EXPECT_TRUE(testsupport::waitUntil([&] { return QFileInfo(file).size() > 0; }, 10000));
        QFile partial(file);
        ASSERT_TRUE(partial.open(QIODevice::ReadOnly));
        EXPECT_TRUE(core::ExportTemporaryFiles::isUnfinishedMovie(partial.read(64)));
        session.cancelExport();
        source->release();
        ASSERT_TRUE(testsupport::waitUntil([&] { return ended; }, 60000));
    }
}

TEST(ExportSession, AtTheEndEveryExportStopsAndItsTemporaryFileGoes) {
    QTemporaryDir dir;
    // One stuck in its source, so that it cannot stop in time; one completed, its file not yet moved into
    // place; one moved into place, which stays.
    auto source = std::make_shared<StuckSource>(Asset::forUrl(fixture("clip_av.mp4")), 10);
    ExportSession stuck(source);
    stuck.setOutputPath(dir.filePath("movie.mp4"));
    bool stuckEnded = false;
    stuck.exportAsynchronously([&] { stuckEnded = true; });
    ExportSession unmoved(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("audio.wav"))));
    unmoved.setOutputPath(dir.filePath("sound.m4a"));
    ASSERT_TRUE(runToEnd(unmoved));
    ExportSession moved(std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("audio.wav"))));
    moved.setOutputPath(dir.filePath("placed.m4a"));
    ASSERT_TRUE(runToEnd(moved));
    ASSERT_TRUE(moved.moveOutputIntoPlace().isNull());
    ASSERT_TRUE(source->waitUntilStuck());
    const QString stuckFile = stuck.temporaryOutputPath();
    ASSERT_TRUE(QFile::exists(stuckFile));
    ASSERT_TRUE(QFile::exists(unmoved.temporaryOutputPath()));

    EXPECT_FALSE(ExportSession::endAll(std::chrono::milliseconds(20))) << "a worker is stuck";
    EXPECT_EQ(filesIn(dir.path()), QStringList{"placed.m4a"});
    EXPECT_EQ(unmoved.moveOutputIntoPlace().code, int(ExportError::NoOutput)) << "nothing is left to move";

    // Freed, the stuck export ends as cancelled, and writes nothing more.
    source->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stuckEnded; }, 60000));
    EXPECT_EQ(stuck.status(), ExportSession::Status::Cancelled);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"placed.m4a"});
    EXPECT_TRUE(ExportSession::endAll(std::chrono::milliseconds(20))) << "every worker has stopped";
}
