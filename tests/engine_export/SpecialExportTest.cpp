// The routines on media files: a video written backwards, a file re-exported with progress, audio joined.
#include "DamagedPackets.h"
#include "ExportTestSupport.h"
#include "ReverseTestSupport.h"

#include "Veltrane/Export/ZQAssetExport.h"
#include "platform/media/AssetError.h"
#include "platform/media/AudioDecoder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace exporttest;

namespace {

// Zero crossings of the first channel over [from, from + count) samples of a mono or stereo decode.
int zeroCrossings(const std::vector<float>& samples, int from, int count) {
    int crossings = 0;
    for (int i = from + 1; i < from + count; ++i)
        if ((samples[size_t(i - 1)] < 0) != (samples[size_t(i)] < 0)) ++crossings;
    return crossings;
}

}  // namespace

TEST(ReverseExport, WritesThePiecesBackwardsWithTheSourcesFrameTimes) {
    struct Case {
        double start, duration;
        int firstFrame, lastFrame;  // what the output shows first and last
    };
    // The clip has 60 frames (2 s). Pieces are whole seconds from the range start; the last may pass the
    // range's end and is cut at the track's end.
    const Case cases[] = {{0.0, 2.0, 59, 0}, {0.5, 1.0, 59, 15}, {0.0, 1.0, 29, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        QTemporaryDir dir;
        const QString out = dir.filePath("reversed.mp4");
        const ReverseReports reports =
            reverse(testsupport::fixture("clip_noaudio.mp4"), seconds(c.start, c.duration), out);
        ASSERT_EQ(reports.endings.size(), 1u);
        EXPECT_TRUE(reports.endings[0].first) << reports.endings[0].second.toString().toStdString();
        const std::vector<int> frames = frameNumbers(out);
        const int count = c.firstFrame - c.lastFrame + 1;
        ASSERT_EQ(int(frames.size()), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(frames[size_t(i)], c.firstFrame - i) << "output frame " << i;
        // Times come from the source's frame list from its start.
        auto asset = media::Asset::load(out);
        EXPECT_NEAR(asset->duration().seconds(), count / 30.0, 1e-3);
        ASSERT_EQ(int(reports.progress.size()), count);
        EXPECT_FLOAT_EQ(reports.progress.front(), 0.0f);
        EXPECT_FLOAT_EQ(reports.progress.back(), float(count - 1) / 60.0f);
    }
}

TEST(ReverseExport, FramesBeyondTheMemoryBudgetAreWrittenInSlicesWithTheSameOutput) {
    // 320 x 240 frames take 300 KB each decoded: 1 byte holds the least (2 frames), 1 MB holds 3, so each
    // second of 30 frames goes out in slices; the default budget holds whole seconds.
    const QString source = testsupport::fixture("clip_vfr.mp4");
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.mp4");
    const ReverseReports reference = reverse(source, seconds(0.25, 2.5), whole);
    ASSERT_EQ(reference.endings.size(), 1u);
    ASSERT_TRUE(reference.endings[0].first);
    const std::vector<int> wholeFrames = frameNumbers(whole);
    ASSERT_GT(wholeFrames.size(), 40u);
    for (size_t budget : {size_t(1), size_t(1) << 20}) {
        SCOPED_TRACE(budget);
        const QString out = dir.filePath(QStringLiteral("sliced_%1.mp4").arg(budget));
        const ReverseReports reports = reverse(source, seconds(0.25, 2.5), out, -1, budget);
        ASSERT_EQ(reports.endings.size(), 1u);
        EXPECT_TRUE(reports.endings[0].first) << reports.endings[0].second.toString().toStdString();
        EXPECT_EQ(frameNumbers(out), wholeFrames);
        EXPECT_EQ(reports.progress, reference.progress);
        // The same pictures at the same times; the encoder's threads may round a little differently.
        const std::vector<media::VideoFrame> got = framesOf(out), want = framesOf(whole);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].time, want[i].time) << i;
            EXPECT_LT(meanDifference(got[i].image, want[i].image), kEncodeTolerance) << i;
        }
    }
}

TEST(ReverseExport, CancelRemovesTheFileAndReportsOnce) {
    QTemporaryDir dir;
    const QString out = dir.filePath("reversed.mp4");
    const ReverseReports reports = reverse(testsupport::fixture("clip_noaudio.mp4"), seconds(0, 2), out, 1);
    ASSERT_EQ(reports.endings.size(), 1u);
    EXPECT_FALSE(reports.endings[0].first);
    EXPECT_TRUE(reports.endings[0].second.isNull());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(ZQAssetExport::exportManager().reverseWriterCancel());
}

TEST(ReverseExport, SourcesAndTargetsItCannotUseReportOneFailure) {
    QTemporaryDir dir;
    const struct {
        QString source, out;
    } cases[] = {{testsupport::fixture("audio.m4a"), dir.filePath("a.mp4")},             // no video
                 {testsupport::fixture("text.mp4"), dir.filePath("b.mp4")},              // not media
                 {testsupport::fixture("clip_noaudio.mp4"), dir.filePath("no/c.mp4")}};  // unwritable
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const ReverseReports reports = reverse(c.source, seconds(0, 1), c.out);
        ASSERT_EQ(reports.endings.size(), 1u);
        EXPECT_FALSE(reports.endings[0].first);
        EXPECT_FALSE(reports.endings[0].second.isNull());
        EXPECT_FALSE(QFile::exists(c.out));
    }
}

using DamagedReverse = mediatest::ThreadedDecoding;

TEST_P(DamagedReverse, ADamagedPacketLosesOnlyItsOwnFrame) {
    // 2 s clips of 60 numbered frames at 30 fps, key frames every 15, no B-frames: frame 29 is the last
    // before a key frame, frame 59 the last of all, so nothing refers to either and each loses only
    // itself. The scan of the frames' times meets the damage in both; the read of the last second's
    // frames meets it too in the second.
    const struct {
        const char* clip;
        int damaged;
    } cases[] = {{"scenario/clip_a.mp4", 29}, {"clip_noaudio.mp4", 59}};  // 640 x 360 and 320 x 240
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        QTemporaryDir dir;
        const QString source = dir.filePath("damaged.mp4");
        ASSERT_TRUE(mediatest::writeWithDamagedFrames(testsupport::fixture(c.clip), source,
                                                      [&c](int n) { return n == c.damaged; }));
        const QString out = dir.filePath("reversed.mp4");
        const ReverseReports reports = reverse(source, seconds(0, 2), out);
        ASSERT_EQ(reports.endings.size(), 1u);
        ASSERT_TRUE(reports.endings[0].first) << reports.endings[0].second.toString().toStdString();
        std::vector<int> expected;
        for (int n = 59; n >= 0; --n)
            if (n != c.damaged) expected.push_back(n);
        EXPECT_EQ(frameNumbers(out), expected);
        EXPECT_EQ(reports.progress.size(), expected.size());
    }
}

TEST_P(DamagedReverse, DecodingThatGivesUpFailsWithItsReason) {
    // A 10 s clip whose packets from its 11th frame to its second key frame are damaged: too many fail in
    // a row for the decoder to go on, so the frames the file holds past them cannot be had.
    QTemporaryDir dir;
    const QString source = dir.filePath("ruined.mp4");
    ASSERT_TRUE(mediatest::writeWithDamagedFrames(testsupport::fixture("controls/ten.mp4"), source,
                                                  mediatest::beforeTheSecondKeyFrame));
    const QString out = dir.filePath("reversed.mp4");
    const ReverseReports reports = reverse(source, seconds(0, 2), out);
    ASSERT_EQ(reports.endings.size(), 1u);
    EXPECT_FALSE(reports.endings[0].first);
    const core::Error& error = reports.endings[0].second;
    EXPECT_EQ(error.code, int(media::AssetError::DecodeStopped)) << error.toString().toStdString();
    EXPECT_TRUE(error.message.contains("ruined.mp4")) << error.message.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

INSTANTIATE_TEST_SUITE_P(ReverseExport, DamagedReverse, ::testing::Values(1, 2, 4), mediatest::threadsName);

TEST(SlowVideoExport, WritesTheFileWithProgressAndReportsOnce) {
    ClockScope scope;
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable);
        QTemporaryDir dir;
        const QString out = writable ? dir.filePath("slow.mp4") : dir.filePath("no/slow.mp4");
        ZQAssetExport exporter(nullptr);
        std::vector<float> progress;
        std::vector<bool> endings;
        exporter.exportSlowVideo(
            media::Asset::forUrl(testsupport::fixture("clip_av.mp4")), out,
            [&](float p) { progress.push_back(p); },
            [&](const core::Error& e) { endings.push_back(e.isNull()); });
        ASSERT_TRUE(driveUntil(scope.clock, [&] { return !endings.empty(); }));
        const size_t reported = progress.size();
        driveFor(scope.clock, 1.0);
        EXPECT_EQ(progress.size(), reported);  // the poll has ended
        ASSERT_EQ(endings.size(), 1u);
        EXPECT_EQ(endings[0], writable);
        for (float p : progress) EXPECT_LT(p, 1.0f);
        if (writable) {
            auto asset = media::Asset::load(out);
            ASSERT_EQ(asset->tracksWithMediaType(media::MediaType::Video).size(), 1);
            EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::Video)[0].naturalSize(), QSize(320, 240));
            EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.05);
        } else {
            EXPECT_TRUE(filesIn(dir.path()).isEmpty());
        }
    }
}

using DamagedSlowVideo = mediatest::ThreadedDecoding;

// The completion reports of a slow-motion export of `source` to `out`, driven until the first comes.
std::vector<bool> slowExportEndings(const QString& source, const QString& out) {
    ClockScope scope;
    ZQAssetExport exporter(nullptr);
    std::vector<bool> endings;
    exporter.exportSlowVideo(media::Asset::forUrl(source), out, nullptr,
                             [&](const core::Error& e) { endings.push_back(e.isNull()); });
    EXPECT_TRUE(driveUntil(scope.clock, [&] { return !endings.empty(); }));
    return endings;
}

TEST_P(DamagedSlowVideo, PastTheLastFrameThatDecodesThePictureHoldsIt) {
    // clip_noaudio.mp4 (60 numbered frames, 2 s) with its last packet damaged: the frames end on 58, and
    // the file's last frame interval shows it again.
    QTemporaryDir dir;
    const QString source = dir.filePath("damaged_last.mp4");
    ASSERT_TRUE(mediatest::writeWithDamagedFrames(testsupport::fixture("clip_noaudio.mp4"), source,
                                                  [](int n) { return n == 59; }));
    const QString out = dir.filePath("slow.mp4");
    ASSERT_EQ(slowExportEndings(source, out), std::vector<bool>{true});
    std::vector<int> expected;
    for (int n = 0; n < 59; ++n) expected.push_back(n);
    expected.push_back(58);
    EXPECT_EQ(frameNumbers(out), expected);
}

TEST_P(DamagedSlowVideo, DecodingThatGivesUpFailsTheExport) {
    // A 10 s clip whose packets from its 11th frame to its second key frame are damaged: decoding gives
    // up, the frames the file holds past them cannot be had, so no file is written.
    QTemporaryDir dir;
    const QString source = dir.filePath("ruined.mp4");
    ASSERT_TRUE(mediatest::writeWithDamagedFrames(testsupport::fixture("controls/ten.mp4"), source,
                                                  mediatest::beforeTheSecondKeyFrame));
    EXPECT_EQ(slowExportEndings(source, dir.filePath("slow.mp4")), std::vector<bool>{false});
    EXPECT_EQ(filesIn(dir.path()), QStringList{"ruined.mp4"});
}

INSTANTIATE_TEST_SUITE_P(SlowVideoExport, DamagedSlowVideo, ::testing::Values(1, 2, 4),
                         mediatest::threadsName);

TEST(AudioJoining, PlaysThePiecesOneAfterTheOther) {
    QTemporaryDir dir;
    const QString out = dir.filePath("joined.m4a");
    // 0.5 s of a 440 Hz tone, 0.25 s of a file that is gone (silence), 1 s of a 660 Hz tone.
    const QList<QVariantMap> files{{{"filePath", testsupport::fixture("clip_av.mp4")}, {"duration", "0.5"}},
                                   {{"filePath", dir.filePath("gone.wav")}, {"duration", 0.25}},
                                   {{"filePath", testsupport::fixture("clip_av.mov")}, {"duration", 1.0}}};
    std::vector<core::Error> endings;
    ZQAssetExport::jointAudioWithAudioFile(files, out, [&](const core::Error& e) { endings.push_back(e); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !endings.empty(); }, 60000));
    ASSERT_EQ(endings.size(), 1u);
    ASSERT_TRUE(endings[0].isNull()) << endings[0].toString().toStdString();

    auto asset = media::Asset::load(out);
    EXPECT_NEAR(asset->duration().seconds(), 1.75, 0.03);
    const auto sound = asset->tracksWithMediaType(media::MediaType::Audio);
    ASSERT_EQ(sound.size(), 1);
    const int rate = 44100;
    auto decoder = media::DecoderPool::shared().checkOutAudio(
        sound[0], {rate, 1, media::AudioFormat::SampleType::Float32});
    ASSERT_TRUE(decoder.decoder);
    std::vector<float> samples(size_t(rate * 1.7));
    ASSERT_TRUE(decoder.decoder->read(media::Time::zero(), int(samples.size()), samples.data()).isNull());
    const int window = rate / 5;  // 0.2 s: 176 crossings at 440 Hz, 264 at 660 Hz
    EXPECT_NEAR(zeroCrossings(samples, rate / 10, window), 176, 4);
    float loudest = 0;
    for (int i = int(rate * 0.55); i < int(rate * 0.7); ++i)
        loudest = std::max(loudest, std::abs(samples[size_t(i)]));
    EXPECT_LT(loudest, 0.02f);
    EXPECT_NEAR(zeroCrossings(samples, int(rate * 1.2), window), 264, 4);
}

TEST(AudioJoining, AnUnwritableTargetReportsOneError) {
    QTemporaryDir dir;
    std::vector<core::Error> endings;
    ZQAssetExport::jointAudioWithAudioFile(
        {{{"filePath", testsupport::fixture("audio.wav")}, {"duration", 0.5}}}, dir.filePath("no/joined.m4a"),
        [&](const core::Error& e) { endings.push_back(e); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !endings.empty(); }, 60000));
    testsupport::waitUntil([] { return false; }, 200);
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_FALSE(endings[0].isNull());
}
