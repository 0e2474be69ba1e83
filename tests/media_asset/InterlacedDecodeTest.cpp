// Interlaced video comes out of the decoder as whole pictures, one per frame at the frame's own time,
// also after seeks; progressive video comes out exactly as the codec made it, without building a filter.
//
// clip_interlaced.mp4 (see make_fixtures.sh): 15 frames at 25 fps, top field first, a white bar 24 px wide
// whose left edge is at 10 + 20 k px in frame k's top field and 10 px further right in its bottom field.
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"
#include "platform/media/ColorConvert.h"
#include "platform/media/FFmpegPtr.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

using namespace media;
using testsupport::fixture;

namespace {

constexpr int kFrames = 15;
// How far a row's bar edge may stand from where the top field puts it (the edge's chroma and the
// filter's blending across it soften it by a pixel or two; the other field's place is 10 px off).
constexpr int kEdgeTolerance = 2;

std::vector<VideoFrame> everyFrame(const QString& path, core::Error* end = nullptr) {
    std::vector<VideoFrame> frames;
    VideoDecoder::Opened opened = VideoDecoder::open(path, 0);
    EXPECT_TRUE(opened.decoder) << opened.error.message.toStdString();
    if (!opened.decoder) return frames;
    VideoDecoder::Result r = opened.decoder->nextFrame();
    for (; r.error.isNull() && frames.size() < 200; r = opened.decoder->nextFrame())
        frames.push_back(r.frame);
    if (end) *end = r.error;
    return frames;
}

// The first column of row `y` that is more white than black; -1 when none is.
int barEdge(const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) > 128) return x;
    return -1;
}

// The rows between 8 and 232 whose bar edge stands more than the tolerance from `expected`.
std::vector<int> rowsOffTheEdge(const QImage& image, int expected) {
    std::vector<int> off;
    for (int y = 8; y < image.height() - 8; ++y)
        if (std::abs(barEdge(image, y) - expected) > kEdgeTolerance) off.push_back(y);
    return off;
}

bool libraryMapped(const char* library) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

// Every frame of the file's first stream as the codec gives it, converted as the decoder converts.
std::vector<QImage> referenceDecode(const QString& path) {
    std::vector<QImage> images;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0) return images;
    ff::InputContextPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return images;
    const AVStream* stream = input->streams[0];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    ff::CodecContextPtr context(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(context.get(), stream->codecpar) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0)
        return images;
    const ColorTags tags{int(stream->codecpar->color_space), int(stream->codecpar->color_range),
                         int(stream->codecpar->color_primaries), int(stream->codecpar->color_trc)};
    FrameToBgra converter;
    ff::PacketPtr packet = ff::makePacket();
    ff::FramePtr frame = ff::makeFrame();
    bool ended = false;
    while (!ended) {
        ended = av_read_frame(input.get(), packet.get()) < 0;
        if (avcodec_send_packet(context.get(), ended ? nullptr : packet.get()) < 0) return images;
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(context.get(), frame.get()) == 0)
            images.push_back(converter.convert(frame.get(), tags));
    }
    return images;
}

// In a fresh process (death-test style), where nothing has decoded yet: exits 0 when a progressive clip
// decodes without loading the filter library and the interlaced clip loads it.
void filterLoadedOnlyForInterlacedVideo(const QString& progressive, const QString& interlaced) {
    if (libraryMapped("libavfilter.so")) _exit(2);
    if (everyFrame(progressive).size() != 72) _exit(3);
    if (libraryMapped("libavfilter.so")) _exit(4);
    if (everyFrame(interlaced).size() != size_t(kFrames)) _exit(5);
    _exit(libraryMapped("libavfilter.so") ? 0 : 6);
}

// In a fresh process: exits 0 when `path` decodes without loading the filter library.
void decodedWithoutTheFilter(const QString& path) {
    if (libraryMapped("libavfilter.so")) _exit(2);
    if (everyFrame(path).empty()) _exit(3);
    _exit(libraryMapped("libavfilter.so") ? 4 : 0);
}

// A test pattern as a PNG and as a three-frame APNG in `dir`, their rows stored in Adam7's seven passes (the
// encoder's interlace flag); empty when the ffmpeg tool fails.
QStringList adam7Pictures(const QTemporaryDir& dir) {
    const struct {
        const char* name;
        QStringList output;  // how the ffmpeg tool writes it
    } pictures[] = {
        {"adam7.png", {"-frames:v", "1"}},
        {"adam7.apng", {"-frames:v", "3", "-plays", "0", "-f", "apng"}},
    };
    QStringList paths;
    for (const auto& picture : pictures) {
        const QString path = dir.filePath(picture.name);
        if (!mediatest::runFfmpeg(
                QStringList{"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=5", "-flags", "+ildct"} +
                picture.output + QStringList{path}))
            return {};
        paths.append(path);
    }
    return paths;
}

}  // namespace

TEST(InterlacedVideo, EveryFrameComesOutWholeAtItsOwnTimeWithTheTopFieldsPicture) {
    core::Error end;
    const std::vector<VideoFrame> frames = everyFrame(fixture("clip_interlaced.mp4"), &end);
    ASSERT_EQ(frames.size(), size_t(kFrames));
    EXPECT_EQ(end.code, int(AssetError::NoSuchTime)) << end.message.toStdString();
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(frames[k].time, Time::make(k, 25));
        EXPECT_EQ(frames[k].duration, Time::make(1, 25));
        // Combed, every other row's edge would stand 10 px right: all rows show the top field's bar.
        const std::vector<int> off = rowsOffTheEdge(frames[k].image, 10 + 20 * k);
        EXPECT_TRUE(off.empty()) << off.size() << " rows off, the first " << off.front() << " at "
                                 << barEdge(frames[k].image, off.front());
    }
}

TEST(InterlacedVideo, ThumbnailsShowWholePictures) {
    const ImageGenerator generator(Asset::load(fixture("clip_interlaced.mp4")));
    for (int k : {0, 7, 8, kFrames - 1}) {
        SCOPED_TRACE(k);
        const ImageGenerator::Result thumbnail = generator.imageAtTime(Time::make(k, 25));
        ASSERT_FALSE(thumbnail.image.isNull()) << thumbnail.error.message.toStdString();
        ASSERT_EQ(thumbnail.image.size(), QSize(320, 240));
        EXPECT_TRUE(rowsOffTheEdge(thumbnail.image, 10 + 20 * k).empty());
    }
}

TEST(InterlacedVideo, SeeksLandOnTheFramesOfASequentialRead) {
    const std::vector<VideoFrame> frames = everyFrame(fixture("clip_interlaced.mp4"));
    ASSERT_EQ(frames.size(), size_t(kFrames));
    // Each frame's first instant and last, visited in a random order, then the first frame after a
    // jump back to it (key frames at 0 and 8).
    std::vector<std::pair<Time, int>> visits;
    for (int k = 0; k < kFrames; ++k) {
        visits.push_back({Time::make(k, 25), k});
        visits.push_back({Time::make(k + 1, 25) - Time::make(1, 1000), k});
    }
    std::shuffle(visits.begin(), visits.end(), std::mt19937(88));
    visits.push_back({Time::make(12, 25), 12});
    visits.push_back({Time::zero(), 0});
    visits.push_back({Time::make(8, 25), 8});
    visits.push_back({Time::make(kFrames - 1, 25), kFrames - 1});

    VideoDecoder::Opened seeking = VideoDecoder::open(fixture("clip_interlaced.mp4"), 0);
    ASSERT_TRUE(seeking.decoder);
    for (const auto& [time, k] : visits) {
        SCOPED_TRACE(time.toString());
        const VideoDecoder::Result r = seeking.decoder->frameAt(time);
        ASSERT_TRUE(r.error.isNull()) << r.error.message.toStdString();
        EXPECT_EQ(r.frame.time, frames[k].time);
        EXPECT_TRUE(rowsOffTheEdge(r.frame.image, 10 + 20 * k).empty()) << "frame " << k;
    }
    // Past the last frame there is none, and reading on from a seek gives the rest once each.
    EXPECT_EQ(seeking.decoder->frameAt(Time::make(kFrames, 25)).error.code, int(AssetError::NoSuchTime));
    ASSERT_TRUE(seeking.decoder->frameAt(Time::make(5, 25)).error.isNull());
    for (int k = 6; k < kFrames; ++k) {
        const VideoDecoder::Result r = seeking.decoder->nextFrame();
        ASSERT_TRUE(r.error.isNull()) << k;
        EXPECT_EQ(r.frame.time, frames[k].time);
        EXPECT_TRUE(r.frame.image == frames[k].image) << "frame " << k;
    }
    EXPECT_EQ(seeking.decoder->nextFrame().error.code, int(AssetError::NoSuchTime));
}

TEST(InterlacedVideo, ProgressiveFramesAreTheCodecsOwnAndNeedNoFilter) {
    const std::vector<VideoFrame> frames = everyFrame(fixture("clip_bframes.mp4"));
    const std::vector<QImage> reference = referenceDecode(fixture("clip_bframes.mp4"));
    ASSERT_EQ(frames.size(), 72u);
    ASSERT_EQ(reference.size(), frames.size());
    for (size_t k = 0; k < frames.size(); ++k) EXPECT_TRUE(frames[k].image == reference[k]) << "frame " << k;

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        filterLoadedOnlyForInterlacedVideo(fixture("clip_bframes.mp4"), fixture("clip_interlaced.mp4")),
        ::testing::ExitedWithCode(0), "");
}

TEST(InterlacedVideo, PicturesStoredInterlacedComeOutAsStored) {
    QTemporaryDir dir;
    const QStringList paths = adam7Pictures(dir);
    ASSERT_EQ(paths.size(), 2);
    // Still or animated, the picture never goes through the deinterlacing filter (each checked in a
    // process of its own before anything here decodes).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const QString& path : paths)
        EXPECT_EXIT(decodedWithoutTheFilter(path), ::testing::ExitedWithCode(0), "") << path.toStdString();
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_EQ(file.read(29).at(28), 1);  // the header's interlace method: Adam7
        file.close();
        // Qt reads the stored picture (an APNG's first frame) row for row.
        const QImage stored = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(stored.isNull());
        const std::vector<VideoFrame> frames = everyFrame(path);
        ASSERT_FALSE(frames.empty());
        EXPECT_TRUE(frames.front().image == stored);
    }
}
