// The length of an exported film: whatever kind of item ends the timeline, the file lasts as long as the
// timeline, its picture and its sound alike, to within one frame.
#include "BuilderTimelineTest.h"
#include "ExportTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Export/ZQAssetExport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace exporttest;

namespace exportlength {
namespace {

media::Time secs(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

QUrl fixtureFile(const char* name) {
    return QUrl::fromLocalFile(testsupport::fixture(name));
}

std::shared_ptr<ZQAVVideoItem> mainClip(const char* name, double start, double seconds) {
    return ZQAVVideoItem::create(fixtureFile(name),
                                 media::TimeRange::make(media::Time::zero(), secs(seconds)), secs(start));
}

template <typename Item>
std::shared_ptr<Item> lasting(std::shared_ptr<Item> item, double seconds) {
    item->setTimeRange(media::TimeRange::make(media::Time::zero(), secs(seconds)));
    return item;
}

// What FFmpeg's demuxer finds in a file, the figures its probe tool reports (format=duration and each
// stream's codec_type and duration): the container's length and each stream's own (-1 when it names none).
// Read here rather than through the tool, whose start alone (some two hundred libraries) takes longer.
struct Probed {
    double format = -1, video = -1, audio = -1;
};

Probed probe(const QString& path) {
    Probed probed;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return probed;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        if (input->duration != AV_NOPTS_VALUE) probed.format = input->duration / double(AV_TIME_BASE);
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* stream = input->streams[i];
            if (stream->duration == AV_NOPTS_VALUE) continue;
            const double seconds = double(stream->duration) * av_q2d(stream->time_base);
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                probed.video = seconds;
            else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                probed.audio = seconds;
        }
    }
    avformat_close_input(&input);
    return probed;
}

// One frame of the film (30 a second): the tolerance of every length below.
constexpr double kOneFrame = 1.0 / 30;

class ExportLength : public BuilderTimelineTest {};

}  // namespace
}  // namespace exportlength

using namespace exportlength;

TEST_F(ExportLength, TheFilmLastsAsLongAsTheTimelineWhateverEndsIt) {
    // Each timeline starts with a clip of 1 s and ends with an item of another kind, some ending on their
    // own after the media (texts and the like draw over the film but make it no longer: the preview
    // stops where the last picture or sound ends, and so does the film).
    struct Case {
        const char* name;
        double mediaEnd;  // where the last picture or sound ends
        std::function<void(ZQAVBuilder&)> build;
    };
    const std::vector<Case> cases = {
        {"video clip", 2.5,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 1, 1.5), false);
         }},
        {"clip without sound", 2.5,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(mainClip("clip_noaudio.mp4", 1, 1.5), false);
         }},
        {"dissolve into the last clip", 2.5,
         [](ZQAVBuilder& b) {
             auto first = mainClip("clip_av.mp4", 0, 2);
             b.addAssetWithUpdate(first, false);
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 2, 0.5), false);
             first->updateTransitionType(ZQAVTransitionTypeDissolve);
         }},
        {"picture", 2.5,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(lasting(ZQAVPhotoItem::create(fixtureFile("picture.png"), secs(1)), 1.5),
                                  false);
         }},
        {"music", 2.5,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(
                 ZQAVAudioItem::create(fixtureFile("audio.m4a"),
                                       media::TimeRange::make(media::Time::zero(), secs(1)), secs(1.5)),
                 false);
         }},
        {"song (MP3, with the coder's delay)", 2.5,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(
                 ZQAVAudioItem::create(fixtureFile("audio.mp3"),
                                       media::TimeRange::make(media::Time::zero(), secs(1)), secs(1.5)),
                 false);
         }},
        {"clip at double speed", 2.0,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             auto fast = mainClip("clip_av.mp4", 1, 2);
             b.addAssetWithUpdate(fast, false);
             fast->updateSpeed(2.0);
         }},
        {"picture-in-picture clip", 2.5,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(
                 ZQAVVideoStackItem::create(fixtureFile("clip_av.mp4"),
                                            media::TimeRange::make(media::Time::zero(), secs(1.5)), secs(1)),
                 false);
         }},
        {"text", 1.0,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(
                 lasting(ZQAVTextLayerItem::create(QStringLiteral("End"), 30, secs(0.5)), 2.0), false);
         }},
        {"picture layer", 1.0,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(
                 lasting(ZQAVPhotoLayerItem::create(fixtureFile("picture.png"), secs(0.5)), 2.0), false);
         }},
        {"text template", 1.0,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             auto entry = ZQAVTextItem::create();
             entry->setDefaultText(QStringLiteral("Title"));
             entry->setFontSize(30);
             b.addAssetWithUpdate(lasting(ZQAVRichTextItem::createWithImagePath(
                                              QStringLiteral("Caption"), testsupport::fixture("picture.png"),
                                              {entry}, secs(0.5)),
                                          2.0),
                                  false);
         }},
        {"overlay", 1.0,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(
                 lasting(ZQAVOverLayerItem::create(QStringLiteral("169Star"), secs(0.5)), 2.0), false);
         }},
        {"filter", 1.0,
         [](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_av.mp4", 0, 1), false);
             b.addAssetWithUpdate(lasting(ZQAVFilterItem::create(QStringLiteral("Warm"), 3, secs(0.5)), 2.0),
                                  false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder().clear();
        driveFor(scope.clock, 0.2);
        c.build(builder());
        driveFor(scope.clock, 1.5);
        // The length the preview plays and shows.
        ASSERT_NE(builder().player()->playItem(), nullptr);
        const double timeline = builder().player()->playItem()->duration().seconds();
        ASSERT_NEAR(timeline, c.mediaEnd, 1e-3);

        const QString out =
            dir.filePath(QStringLiteral("%1.mp4").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        std::vector<core::Error> completions;
        ZQAssetExport exporter;
        exporter.asyncExportWithOutputPath(out, "160x90", {},
                                           [&](const core::Error& e) { completions.push_back(e); });
        ASSERT_TRUE(driveUntil(scope.clock, [&] { return !completions.empty(); }));
        ASSERT_TRUE(completions[0].isNull()) << completions[0].toString().toStdString();

        // FFmpeg's reading: the file, its picture and its sound.
        const Probed probed = probe(out);
        EXPECT_NEAR(probed.format, timeline, kOneFrame);
        EXPECT_NEAR(probed.video, timeline, kOneFrame);
        EXPECT_NEAR(probed.audio, timeline, kOneFrame);
        // The engine's own reading, and the pictures that are really there.
        const auto asset = media::Asset::load(out);
        ASSERT_TRUE(asset->error().isNull()) << asset->error().toString().toStdString();
        EXPECT_NEAR(asset->duration().seconds(), timeline, kOneFrame);
        for (const media::AssetTrack& track : asset->tracks())
            EXPECT_NEAR(track.timeRange().end().seconds(), timeline, kOneFrame);
        const std::vector<media::VideoFrame> frames = framesOf(out);
        ASSERT_FALSE(frames.empty());
        EXPECT_NEAR(double(frames.size()), timeline * 30, 1.0);
        EXPECT_NEAR((frames.back().time + frames.back().duration).seconds(), timeline, kOneFrame);
    }
}
