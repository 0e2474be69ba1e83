// Pictures converted for the encoder on another thread (as the export's conversion stage does) make the
// same video as pictures handed to the writer unconverted; a frame converted for another writer is refused.
#include "platform/media/MediaWriter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace media;

namespace {

constexpr int kFrames = 12;
const QSize kSize(160, 96);

// A picture that changes from frame to frame: a gradient moving right, a block moving down.
QImage picture(int index) {
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool block = y / 16 == index % 6 && x < 40;
            image.setPixel(x, y, block ? qRgb(250, 30, 20) : qRgb((x * 3 + index * 9) & 255, y * 2, 128));
        }
    return image;
}

MediaWriter::Opened openWriter(const QString& path, const QSize& size) {
    MediaWriter::Settings settings;
    settings.path = path;
    settings.fileType = "mp4";
    settings.video.emplace();
    settings.video->size = size;
    // One encoder thread: the same pictures then always make the same packets.
    settings.video->x264.threads = 1;
    return MediaWriter::create(settings);
}

// The video packets of the file, in order.
std::vector<QByteArray> videoPackets(const QString& path) {
    std::vector<QByteArray> packets;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return packets;
    avformat_find_stream_info(input, nullptr);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            packets.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return packets;
}

}  // namespace

TEST(MediaWriter, FramesPreparedOnAnotherThreadMakeTheSameVideo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    auto direct = openWriter(dir.filePath("direct.mp4"), kSize);
    ASSERT_TRUE(direct.writer) << direct.error.message.toStdString();
    for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(direct.writer->appendVideoFrame(picture(i), Time::make(i, 30)).isNull());
    ASSERT_TRUE(direct.writer->finish(Time::make(kFrames, 30)).isNull());
    direct.writer.reset();

    auto prepared = openWriter(dir.filePath("prepared.mp4"), kSize);
    ASSERT_TRUE(prepared.writer) << prepared.error.message.toStdString();
    std::optional<MediaWriter::FramePreparer> preparer = prepared.writer->framePreparer(1);
    ASSERT_TRUE(preparer);
    std::vector<MediaWriter::PreparedFrame> frames(kFrames);
    std::vector<core::Error> errors(kFrames);
    std::thread converter([&] {
        for (int i = 0; i < kFrames; ++i) frames[size_t(i)] = preparer->prepare(picture(i), errors[size_t(i)]);
    });
    converter.join();
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_FALSE(frames[size_t(i)].isNull()) << errors[size_t(i)].message.toStdString();
        ASSERT_TRUE(prepared.writer->appendVideoFrame(std::move(frames[size_t(i)]), Time::make(i, 30)).isNull());
    }
    ASSERT_TRUE(prepared.writer->finish(Time::make(kFrames, 30)).isNull());
    prepared.writer.reset();

    const std::vector<QByteArray> a = videoPackets(dir.filePath("direct.mp4"));
    const std::vector<QByteArray> b = videoPackets(dir.filePath("prepared.mp4"));
    ASSERT_EQ(a.size(), size_t(kFrames));
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "packet " << i;
}

TEST(MediaWriter, RefusesAFrameNotPreparedForItsVideo) {
    QTemporaryDir dir;
    auto small = openWriter(dir.filePath("small.mp4"), QSize(64, 48));
    auto large = openWriter(dir.filePath("large.mp4"), kSize);
    ASSERT_TRUE(small.writer && large.writer);
    core::Error error;
    MediaWriter::PreparedFrame foreign = small.writer->framePreparer()->prepare(picture(0), error);
    ASSERT_FALSE(foreign.isNull()) << error.message.toStdString();
    EXPECT_EQ(large.writer->appendVideoFrame(std::move(foreign), Time::zero()).code, int(ExportError::InvalidSettings));
    EXPECT_EQ(large.writer->appendVideoFrame(MediaWriter::PreparedFrame(), Time::zero()).code,
              int(ExportError::InvalidSettings));
    // A null picture cannot be prepared, and says why.
    MediaWriter::PreparedFrame none = large.writer->framePreparer()->prepare(QImage(), error);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(error.code, int(ExportError::SourceFailed));
    // The writer still takes its own frames after the refusals.
    EXPECT_TRUE(large.writer->appendVideoFrame(picture(1), Time::zero()).isNull());
    EXPECT_TRUE(large.writer->finish(Time::make(1, 30)).isNull());
}
