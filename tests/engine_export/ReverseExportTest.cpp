// The reverse export of everyday files: every frame a straight read gives, once, backwards and upright,
// whatever the source's damage, start or turn; and the reasons it and the re-export give when they fail.
#include "DamagedPackets.h"
#include "ExportTestSupport.h"
#include "NumberedClips.h"
#include "ReverseTestSupport.h"

#include "Veltrane/Export/ZQAssetExport.h"
#include "platform/media/AssetError.h"
#include "platform/media/FFmpegPtr.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

#include <algorithm>

using namespace exporttest;

namespace {

const QStringList kH264 = {"-c:v", "libx264", "-preset", "veryfast", "-bf", "0", "-sc_threshold", "0"};

// The stripe numbers of the frames the ffmpeg tool decodes from `source`, each once, in order.
std::vector<int> toolNumbers(const QString& source, const QString& dir) {
    QDir(dir).mkpath("tool");
    if (!mediatest::runFfmpeg({"-i", source, "-fps_mode", "passthrough", dir + "/tool/%04d.png"})) return {};
    std::vector<int> numbers;
    for (const QString& name : QDir(dir + "/tool").entryList({"*.png"}, QDir::Files, QDir::Name))
        numbers.push_back(stripeNumber(QImage(dir + "/tool/" + name)));
    return numbers;
}

// Where the file's video stream starts, as the file stores it (before any reader counts from its start).
double storedStart(const QString& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0) return -1;
    media::ff::InputContextPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return -1;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0 || input->streams[video]->start_time == AV_NOPTS_VALUE) return -1;
    return double(input->streams[video]->start_time) * av_q2d(input->streams[video]->time_base);
}

// `numbers` back to front.
std::vector<int> reversed(std::vector<int> numbers) {
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}

void expectSucceeded(const ReverseReports& reports) {
    ASSERT_EQ(reports.endings.size(), 1u);
    EXPECT_TRUE(reports.endings[0].first) << reports.endings[0].second.toString().toStdString();
    EXPECT_TRUE(reports.endings[0].second.isNull());
}

}  // namespace

using DamagedKeyFrameReverse = mediatest::ThreadedDecoding;

TEST_P(DamagedKeyFrameReverse, GivesEveryFrameAStraightReadGivesBackwards) {
    // A key frame in the middle whose packet is zeroed: a straight read decodes the frames after it from
    // the pictures before, a read that seeks to it cannot. Each clip's second key frame is zeroed.
    const struct {
        const char* name;
        int rate;
        double seconds;
        QStringList codec;
        int damaged;
    } cases[] = {
        {"h264_30.mp4", 30, 2.0, kH264 + QStringList{"-g", "30"}, 30},
        {"h264_60_gop2s.mp4", 60, 4.0, kH264 + QStringList{"-g", "120"}, 120},
        {"mpeg4_30.mp4", 30, 2.0, {"-c:v", "mpeg4", "-q:v", "3", "-g", "30", "-bf", "0"}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString whole = dir.filePath(QStringLiteral("whole_") + c.name);
        ASSERT_TRUE(makeNumberedClip(whole, c.rate, c.seconds, c.codec));
        const QString source = dir.filePath(c.name);
        ASSERT_TRUE(mediatest::writeWithZeroedFrames(whole, source, [&c](int n) { return n == c.damaged; }));
        const std::vector<media::VideoFrame> straight = framesOf(source);
        const std::vector<int> straightNumbers = stripeNumbers(source);
        // The frames before the damage are whole.
        ASSERT_GE(straightNumbers.size(), size_t(c.damaged));
        for (int n = 0; n < c.damaged; ++n) ASSERT_EQ(straightNumbers[size_t(n)], n);
        // As many as the ffmpeg tool decodes: the lost key frame's alone or more.
        EXPECT_EQ(straightNumbers, toolNumbers(source, dir.path()));
        EXPECT_LT(straightNumbers.size(), size_t(c.rate * c.seconds));

        const QString out = dir.filePath("reversed.mp4");
        const ReverseReports reports = reverse(source, wholeOf(source), out);
        expectSucceeded(reports);
        const std::vector<media::VideoFrame> got = framesOf(out);
        EXPECT_EQ(stripeNumbers(out), reversed(straightNumbers));
        EXPECT_EQ(got.size(), straight.size());
        // Picture for picture (a grey picture made up after a seek differs by far more).
        size_t alike = 0;
        while (alike < std::min(got.size(), straight.size()) &&
               meanDifference(got[alike].image, straight[straight.size() - 1 - alike].image) <
                   2 * kEncodeTolerance)
            ++alike;
        EXPECT_EQ(alike, straight.size()) << "output frames alike before the first that differs";
    }
}

TEST_P(DamagedKeyFrameReverse, TheMovieStartsAtZeroWhenTheFirstFramesDoNotDecode) {
    // clip_noaudio.mp4 (60 numbered frames at 30 fps, key frames every 15) with its first key frame
    // damaged: the frames up to the second key frame cannot be had.
    QTemporaryDir dir;
    const QString source = dir.filePath("damaged_first.mp4");
    ASSERT_TRUE(mediatest::writeWithDamagedFrames(testsupport::fixture("clip_noaudio.mp4"), source,
                                                  [](int n) { return n == 0; }));
    const std::vector<media::VideoFrame> straight = framesOf(source);
    ASSERT_FALSE(straight.empty());
    ASSERT_GT(straight.front().time.seconds(), 0.1);
    const QString out = dir.filePath("reversed.mp4");
    const ReverseReports reports = reverse(source, seconds(0, 2), out);
    expectSucceeded(reports);
    EXPECT_EQ(frameNumbers(out), reversed(frameNumbers(source)));
    const std::vector<media::VideoFrame> got = framesOf(out);
    ASSERT_EQ(got.size(), straight.size());
    // The source's frame times, counted from its first frame that decodes.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i].time.seconds(), straight[i].time.seconds() - straight.front().time.seconds(), 1e-3)
            << i;
    EXPECT_NEAR(media::Asset::load(out)->duration().seconds(), straight.size() / 30.0, 1e-3);
    EXPECT_NEAR(storedStart(out), 0.0, 1e-3);
}

TEST_P(DamagedKeyFrameReverse, NothingDecodingFailsWithTheDecodersReason) {
    QTemporaryDir dir;
    const QString source = dir.filePath("all_damaged.mp4");
    ASSERT_TRUE(mediatest::writeWithDamagedFrames(testsupport::fixture("clip_noaudio.mp4"), source,
                                                  [](int) { return true; }));
    auto asset = media::Asset::load(source);
    auto checkout =
        media::DecoderPool::shared().checkOutVideo(asset->tracksWithMediaType(media::MediaType::Video)[0]);
    ASSERT_TRUE(checkout.decoder);
    const core::Error reason = checkout.decoder->nextFrame().error;
    checkout.decoder.reset();
    // Packets that failed on the way, told of where the frames end.
    ASSERT_TRUE(media::VideoDecoder::endsTheFrames(reason)) << reason.toString().toStdString();
    ASSERT_NE(reason.code, int(media::AssetError::NoSuchTime)) << reason.toString().toStdString();

    const QString out = dir.filePath("reversed.mp4");
    const ReverseReports reports = reverse(source, seconds(0, 2), out);
    ASSERT_EQ(reports.endings.size(), 1u);
    EXPECT_FALSE(reports.endings[0].first);
    const core::Error& error = reports.endings[0].second;
    EXPECT_EQ(error.domain, reason.domain);
    EXPECT_EQ(error.code, reason.code);
    EXPECT_EQ(error.message, reason.message);
    EXPECT_FALSE(QFile::exists(out));
}

INSTANTIATE_TEST_SUITE_P(ReverseExport, DamagedKeyFrameReverse, ::testing::Values(1, 2, 4),
                         mediatest::threadsName);

TEST(ReverseExport, AVideoTrackThatStartsAfterTheRangeGivesEveryFrameOnce) {
    // 3 s of 90 numbered frames at 30 fps, the picture starting after the file's time 0: behind an Opus
    // sound's encoder delay, an AAC sound's in MPEG-TS, and an MP4 whose picture starts half a second in.
    const QStringList sound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3"};
    const QStringList sound44 = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3.5"};
    const struct {
        const char* name;
        QStringList inputs, output, before;
        double videoStart;
    } cases[] = {
        {"opus.webm",
         sound,
         {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "400k", "-c:a", "libopus"},
         {},
         0.007},
        {"aac.ts", sound44, kH264 + QStringList{"-g", "30", "-c:a", "aac"}, {}, 0.023},
        {"late.mp4",
         sound44,
         kH264 + QStringList{"-g", "30", "-c:a", "aac", "-fps_mode", "passthrough"},
         {"-itsoffset", "0.5"},
         0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString source = dir.filePath(c.name);
        ASSERT_TRUE(makeNumberedClip(source, 30, 3.0, c.output, c.inputs, c.before));
        auto asset = media::Asset::load(source);
        const auto video = asset->tracksWithMediaType(media::MediaType::Video);
        ASSERT_EQ(video.size(), 1);
        ASSERT_NEAR(video[0].timeRange().start.seconds(), c.videoStart, 0.002);
        ASSERT_EQ(stripeNumbers(source), reversed(countingDown(89)));

        const QString out = dir.filePath("reversed.mp4");
        const ReverseReports reports = reverse(source, wholeOf(source), out);
        expectSucceeded(reports);
        EXPECT_EQ(stripeNumbers(out), countingDown(89));
        EXPECT_EQ(reports.progress.size(), 90u);
    }
}

TEST(ReverseExport, FramesThatNeedTheGopBeforeTheirKeyFrameComeOutOnceEach) {
    // MPEG-4 Part 2 with B-frames, as older cameras write: the two frames before each key frame after the
    // first refer to the GOP before it, so a read that seeks to the key frame cannot decode them.
    for (const char* name : {"open_gop.avi", "open_gop.mp4"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString source = dir.filePath(name);
        ASSERT_TRUE(
            makeNumberedClip(source, 25, 4.0, {"-c:v", "mpeg4", "-q:v", "3", "-bf", "2", "-g", "25"}));
        ASSERT_EQ(stripeNumbers(source), reversed(countingDown(99)));
        const QString out = dir.filePath("reversed.mp4");
        const ReverseReports reports = reverse(source, wholeOf(source), out);
        expectSucceeded(reports);
        EXPECT_EQ(stripeNumbers(out), countingDown(99));
        // Each frame at its own time.
        const std::vector<media::VideoFrame> frames = framesOf(out);
        ASSERT_EQ(frames.size(), 100u);
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_NEAR(frames[i].time.seconds(), i / 25.0, 1e-3) << i;
    }
}

TEST(ReverseExport, ATurnedClipComesOutUpright) {
    // 60 numbered 320 x 180 pictures each, shown as a 180 x 320 portrait: turned a quarter (the number's
    // block then at the bottom left as shown), and turned with a mirror (transposed: the block stays at
    // the top left).
    const struct {
        const char* clip;
        QRect block;  // where the number's block stands upright
    } cases[] = {{"clip_rotated90.mp4", QRect(4, 320 - 28, 24, 24)},
                 {"clip_mirrored.mp4", QRect(4, 4, 24, 24)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        QTemporaryDir dir;
        const QString out = dir.filePath("reversed.mp4");
        const ReverseReports reports = reverse(testsupport::fixture(c.clip), seconds(0, 2), out);
        expectSucceeded(reports);
        auto asset = media::Asset::load(out);
        const auto video = asset->tracksWithMediaType(media::MediaType::Video);
        ASSERT_EQ(video.size(), 1);
        EXPECT_EQ(video[0].naturalSize(), QSize(180, 320));
        EXPECT_TRUE(video[0].preferredTransform().isIdentity());
        const std::vector<media::VideoFrame> frames = framesOf(out);
        ASSERT_EQ(frames.size(), 60u);
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i].image.size(), QSize(180, 320));
            EXPECT_EQ(mediatest::frameNumber(frames[i].image, c.block), 59 - int(i)) << i;
        }
    }
}

TEST(ReverseExport, SourcesOnAMillisecondClockGiveEveryFrameOnce) {
    // Matroska and WebM keep times in whole milliseconds: a 30 fps frame 2 (66.67 ms) is stored at 67 ms.
    const struct {
        const char* name;
        int rate;
        QStringList output;
    } cases[] = {
        {"h264_30.mkv", 30, kH264 + QStringList{"-g", "30"}},
        {"vp9_60.webm",
         60,
         {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "600k"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString source = dir.filePath(c.name);
        ASSERT_TRUE(makeNumberedClip(source, c.rate, 3.0, c.output));
        const int last = 3 * c.rate - 1;
        ASSERT_EQ(stripeNumbers(source), reversed(countingDown(last)));
        // Slices of a few frames, cut at times between the stored ones, as well as whole seconds.
        for (size_t budget : {ZQAssetExport::kReverseFrameBudgetBytes, size_t(320 * 180 * 4 * 7)}) {
            SCOPED_TRACE(budget);
            const QString out = dir.filePath(QStringLiteral("reversed_%1.mp4").arg(budget));
            const ReverseReports reports = reverse(source, wholeOf(source), out, -1, budget);
            expectSucceeded(reports);
            EXPECT_EQ(stripeNumbers(out), countingDown(last));
        }
    }
}

TEST(SlowVideoExport, TheCompletionSaysWhyTheFileWasNotWritten) {
    QTemporaryDir dir;
    const QString ruined = dir.filePath("ruined.mp4");
    ASSERT_TRUE(mediatest::writeWithDamagedFrames(testsupport::fixture("controls/ten.mp4"), ruined,
                                                  mediatest::beforeTheSecondKeyFrame));
    const struct {
        QString source, out;
        QString mentions;  // what the message names
    } cases[] = {
        {ruined, dir.filePath("slow.mp4"), "\"ruined.mp4\" cannot be decoded"},
        {testsupport::fixture("clip_av.mp4"), dir.filePath("no/slow.mp4"), dir.filePath("no")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        ClockScope scope;
        ZQAssetExport exporter(nullptr);
        std::vector<core::Error> endings;
        exporter.exportSlowVideo(media::Asset::forUrl(c.source), c.out, nullptr,
                                 [&](const core::Error& e) { endings.push_back(e); });
        ASSERT_TRUE(driveUntil(scope.clock, [&] { return !endings.empty(); }));
        driveFor(scope.clock, 0.5);
        ASSERT_EQ(endings.size(), 1u);
        const core::Error& error = endings[0];
        EXPECT_FALSE(error.isNull());
        EXPECT_NE(error.domain, ZQAssetExport::kCancelDomain) << error.toString().toStdString();
        EXPECT_TRUE(error.message.contains(c.mentions)) << error.message.toStdString();
        EXPECT_FALSE(QFile::exists(c.out));
    }
}

TEST(SlowVideoExport, AReExportTakingTheOthersPlaceTellsItsCallerSo) {
    ClockScope scope;
    QTemporaryDir dir;
    ZQAssetExport exporter(nullptr);
    std::vector<core::Error> first, second;
    const auto source = media::Asset::forUrl(testsupport::fixture("clip_av.mp4"));
    exporter.exportSlowVideo(source, dir.filePath("first.mp4"), nullptr,
                             [&](const core::Error& e) { first.push_back(e); });
    exporter.exportSlowVideo(source, dir.filePath("second.mp4"), nullptr,
                             [&](const core::Error& e) { second.push_back(e); });
    ASSERT_TRUE(driveUntil(scope.clock, [&] { return !first.empty() && !second.empty(); }));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].domain, ZQAssetExport::kCancelDomain);
    EXPECT_EQ(first[0].code, ZQAssetExport::kCancelCode);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(second[0].isNull()) << second[0].toString().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("first.mp4")));
    EXPECT_TRUE(QFile::exists(dir.filePath("second.mp4")));
}
