// Pictures converted for the encoder on another thread (as the export's conversion stage does) make the
// same video as pictures handed to the writer unconverted; a frame converted for another writer is refused.
// The videos are compared by their decoded pictures, encoded losslessly, not by their packets: within one
// process the encoder's packets for the very same frames change with what its fresh memory happens to hold
// (filling every allocation with one byte value makes them repeat), but the pictures it was given do not.
#include "platform/media/MediaWriter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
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
    // Lossless, so that every decoded picture is exactly the frame the encoder was given.
    settings.video->x264.crf = 0;
    settings.video->x264.profile = QStringLiteral("high444");
    return MediaWriter::create(settings);
}

// The decoded pictures of the file's video, in order: each the visible bytes of its three planes.
std::vector<QByteArray> decodedPictures(const QString& path) {
    std::vector<QByteArray> pictures;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return pictures;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        const auto receive = [&] {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                QByteArray bytes;
                for (int plane = 0; plane < 3; ++plane) {
                    const int rows = plane ? (frame->height + 1) / 2 : frame->height;
                    const int columns = plane ? (frame->width + 1) / 2 : frame->width;
                    for (int y = 0; y < rows; ++y)
                        bytes.append(
                            reinterpret_cast<const char*>(frame->data[plane] + y * frame->linesize[plane]),
                            columns);
                }
                pictures.push_back(bytes);
            }
        };
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0) receive();
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        receive();
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return pictures;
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
        for (int i = 0; i < kFrames; ++i)
            frames[size_t(i)] = preparer->prepare(picture(i), errors[size_t(i)]);
    });
    converter.join();
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_FALSE(frames[size_t(i)].isNull()) << errors[size_t(i)].message.toStdString();
        ASSERT_TRUE(
            prepared.writer->appendVideoFrame(std::move(frames[size_t(i)]), Time::make(i, 30)).isNull());
    }
    ASSERT_TRUE(prepared.writer->finish(Time::make(kFrames, 30)).isNull());
    prepared.writer.reset();

    const std::vector<QByteArray> a = decodedPictures(dir.filePath("direct.mp4"));
    const std::vector<QByteArray> b = decodedPictures(dir.filePath("prepared.mp4"));
    ASSERT_EQ(a.size(), size_t(kFrames));
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(a[i] == b[i]) << "picture " << i;
        // Each picture is its own: a frame's memory reused before the encoder took it would repeat one.
        if (i > 0) {
            EXPECT_FALSE(b[i] == b[i - 1]) << "picture " << i;
        }
    }
}

TEST(MediaWriter, RefusesAFrameNotPreparedForItsVideo) {
    QTemporaryDir dir;
    auto small = openWriter(dir.filePath("small.mp4"), QSize(64, 48));
    auto large = openWriter(dir.filePath("large.mp4"), kSize);
    ASSERT_TRUE(small.writer && large.writer);
    core::Error error;
    MediaWriter::PreparedFrame foreign = small.writer->framePreparer()->prepare(picture(0), error);
    ASSERT_FALSE(foreign.isNull()) << error.message.toStdString();
    EXPECT_EQ(large.writer->appendVideoFrame(std::move(foreign), Time::zero()).code,
              int(ExportError::InvalidSettings));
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
