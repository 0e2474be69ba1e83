// What exports write of sources on a millisecond clock or with wandering stamps: the timeline's export and
// the slow-motion re-export each frame once (every other of a source at twice the timeline's rate); and a
// reverse that meets a frame it cannot convert does not call a short movie a success.
#include "ExportTestSupport.h"
#include "TimedClips.h"

#include "Veltrane/Export/ZQAssetExport.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/ExportSession.h"
#include "platform/media/VideoComposition.h"
#include "platform/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace exporttest;
using mediatest::TimedClip;

namespace {

// The numbers in full, where a failure shows them (a vector's print stops after 32).
std::string text(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) out += std::to_string(n) + " ";
    return out;
}

// The clips whose frames the exports got wrong: a millisecond clock at the timeline's rate and at twice
// it, and wandering stamps.
auto clipsThatWentWrong() {
    return ::testing::Values(mediatest::containerClockClip("ms_clock_30.mkv"),
                             mediatest::containerClockClip("ms_clock_60.webm"),
                             mediatest::containerClockClip("wandering_90k.mp4"));
}

}  // namespace

class ExportOfContainerClocks : public ::testing::TestWithParam<TimedClip> {};

TEST_P(ExportOfContainerClocks, TheTimelinesExportWritesEachFrameOnce) {
    const TimedClip& clip = GetParam();
    QTemporaryDir dir;
    const QString path = mediatest::writeTimedClip(clip, QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty());
    const auto asset = media::Asset::load(path);
    const QList<media::AssetTrack> video = asset->tracksWithMediaType(media::MediaType::Video);
    ASSERT_EQ(video.size(), 1);
    auto composition = media::Composition::create();
    ASSERT_FALSE(composition->addMutableTrackWithMediaType(media::MediaType::Video, 1)
                     ->insertTimeRange(media::TimeRange::make(media::Time::zero(), asset->duration()), asset,
                                       video.first().trackID(), media::Time::zero()));
    auto videoComposition = media::VideoComposition::create();
    videoComposition->setFrameDuration(media::Time::make(1, 30));
    videoComposition->setRenderSize(QSize(160, 120));

    const QString out = dir.filePath("export.mp4");
    media::ExportSession session(media::CompositionReader::create(composition, videoComposition));
    session.setOutputPath(out);
    session.setRenderSize(QSize(160, 120));
    bool done = false;
    session.exportAsynchronously([&] { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 60000));
    ASSERT_EQ(session.status(), media::ExportSession::Status::Completed)
        << session.error().message.toStdString();
    ASSERT_TRUE(session.moveOutputIntoPlace().isNull());

    std::vector<int> expected;
    for (int n = 0; n < mediatest::timelineFrames(clip); ++n)
        expected.push_back(mediatest::sourceFrameAt(n, clip));
    EXPECT_EQ(text(frameNumbers(out)), text(expected));
}

TEST_P(ExportOfContainerClocks, TheSlowMotionReExportWritesEachFrameOnce) {
    const TimedClip& clip = GetParam();
    QTemporaryDir dir;
    const QString path = mediatest::writeTimedClip(clip, QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty());
    const QString out = dir.filePath("slow.mp4");
    ClockScope scope;
    ZQAssetExport exporter(nullptr);
    std::vector<bool> endings;
    exporter.exportSlowVideo(media::Asset::forUrl(path), out, nullptr,
                             [&](bool ok) { endings.push_back(ok); });
    ASSERT_TRUE(driveUntil(scope.clock, [&] { return !endings.empty(); }));
    ASSERT_EQ(endings, std::vector<bool>{true});
    // At the source's own rate: every frame it has.
    std::vector<int> expected;
    for (int n = 0; n < int(clip.seconds * clip.rate + 0.5); ++n) expected.push_back(n);
    EXPECT_EQ(text(frameNumbers(out)), text(expected));
}

INSTANTIATE_TEST_SUITE_P(Export, ExportOfContainerClocks, clipsThatWentWrong(), mediatest::clipName);

TEST(ReverseExport, AFrameThatCannotBeConvertedIsNoEndOfTheFrames) {
    // clip_noaudio.mp4: 60 numbered frames, 2 s; frame 30 (1.0 s) fails to convert. Stopping at it would
    // write half the clip.
    struct FailingConversion {
        FailingConversion() { media::VideoDecoder::setFailingConversionForTesting(media::Time::make(1, 1)); }
        ~FailingConversion() { media::VideoDecoder::setFailingConversionForTesting(media::Time::invalid()); }
    } failing;
    QTemporaryDir dir;
    const QString out = dir.filePath("reversed.mp4");
    bool ended = false, succeeded = false;
    core::Error error;
    ZQAssetExport::reverseVideo(QUrl::fromLocalFile(testsupport::fixture("clip_noaudio.mp4")),
                                media::TimeRange::make(media::Time::zero(), media::Time::make(2, 1)), out,
                                [&](bool success, const core::Error& reported, float progress) {
                                    if (!success && reported.isNull() && progress < 1.0f) return;
                                    ended = true;
                                    succeeded = success;
                                    error = reported;
                                });
    ASSERT_TRUE(testsupport::waitUntil([&] { return ended; }, 60000));
    if (succeeded) {
        EXPECT_GE(frameNumbers(out).size(), 59u) << "a success with a short movie";
    } else {
        EXPECT_FALSE(error.message.isEmpty());
    }
}
