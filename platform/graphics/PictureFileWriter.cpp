/*
 * Encodes pictures as JPEG through Qt and as animated GIF through FFmpeg. Both paths build the
 * finished file in memory and pass it to saveAtomically, so a failed encode leaves whatever is at
 * the path as it was. For a GIF, each frame is fitted to the first frame's canvas, reduced to a
 * palette and sent to the encoder; the packets that come out get their durations from a queue and
 * go to the muxer, whose output callback appends to a byte array. Failures come back as a
 * core::Error, success as a default-constructed one.
 */
#include "platform/graphics/PictureFileWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace graphics {

const QString PictureFileWriter::kErrorDomain = QStringLiteral("graphics.pictureFileWriter");

namespace {

core::Error makeError(int code, const QString& message) {
    return core::Error(PictureFileWriter::kErrorDomain, code, message);
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). If opening, a
// short write or the commit fails, the early return discards the temporary file.
core::Error saveAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return makeError(PictureFileWriter::CannotWrite,
                         QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

// The GIF muxer writes into memory through this callback; the bytes reach the disk in one atomic save.
int appendBytes(void* opaque, uint8_t* buffer, int size) {
    static_cast<QByteArray*>(opaque)->append(reinterpret_cast<const char*>(buffer), size);
    // Reporting the full size tells FFmpeg that every byte was taken.
    return size;
}

// avformat_free_context does not free a caller-supplied pb, so the pointer is saved before the
// context goes. The buffer is freed through io->buffer because FFmpeg may have replaced the one
// first allocated. pb is still null when set-up stops early.
struct OutputDeleter {
    void operator()(AVFormatContext* context) const {
        AVIOContext* io = context->pb;
        avformat_free_context(context);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// A frame as 8-bit palette indices over the canvas, with at most 256 colours chosen by Qt.
QImage toPalette(const QImage& image, QSize canvas) {
    // A frame smaller than the canvas leaves transparent pixels at the right and bottom; a larger
    // one is cut off there.
    QImage full(canvas, QImage::Format_ARGB32);
    full.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image it draws on is converted.
        QPainter painter(&full);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image);
    }
    return full.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
}

}  // namespace

core::Error PictureFileWriter::writeJpeg(const QImage& image, const QString& path, double quality) {
    if (image.isNull()) return makeError(NothingToWrite, QStringLiteral("no picture to write"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Quality runs from 0 to 1 and Qt's scale from 0 to 100: 0.85 gives 85, and 1.7 is clamped to
    // 100.
    writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    // JPEG has no alpha channel, so the picture is reduced to plain RGB first.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return makeError(EncoderFailed, QStringLiteral("cannot encode JPEG: %1").arg(writer.errorString()));
    return saveAtomically(path, buffer.data());
}

core::Error PictureFileWriter::writeGif(const QList<GifFrame>& frames, const QString& path, int loopCount) {
    if (frames.isEmpty() || frames.first().image.isNull())
        return makeError(NothingToWrite, QStringLiteral("no frames to write"));
    const QSize canvas = frames.first().image.size();
    // GIF stores width and height as 16-bit numbers.
    if (canvas.width() > 65535 || canvas.height() > 65535)
        return makeError(EncoderFailed, QStringLiteral("GIF pictures are at most 65535 pixels a side"));

    // Declared before the output context, which holds its address, so that it is destroyed after
    // it.
    QByteArray bytes;
    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, nullptr, "gif", nullptr) < 0 || !rawOutput)
        return makeError(EncoderFailed, QStringLiteral("no GIF muxer"));
    std::unique_ptr<AVFormatContext, OutputDeleter> output(rawOutput);
    constexpr int kBufferSize = 16 * 1024;
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!ioBuffer) return makeError(EncoderFailed, QStringLiteral("out of memory"));
    // Write-only, with no read or seek callback: the bytes can only be appended in order.
    output->pb = avio_alloc_context(ioBuffer, kBufferSize, 1, &bytes, nullptr, &appendBytes, nullptr);
    if (!output->pb) {
        // No I/O context took the buffer over, so OutputDeleter would not find it.
        av_free(ioBuffer);
        return makeError(EncoderFailed, QStringLiteral("out of memory"));
    }
    output->flags |= AVFMT_FLAG_CUSTOM_IO;

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    std::unique_ptr<AVCodecContext, CodecDeleter> encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!encoder || !stream) return makeError(EncoderFailed, QStringLiteral("no GIF encoder"));
    encoder->width = canvas.width();
    encoder->height = canvas.height();
    encoder->pix_fmt = AV_PIX_FMT_PAL8;
    encoder->time_base = AVRational{1, 100};
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0)
        return makeError(EncoderFailed, QStringLiteral("cannot open the GIF encoder"));
    stream->time_base = encoder->time_base;

    AVDictionary* options = nullptr;
    // For the muxer 0 repeats for ever and -1 writes no loop.
    av_dict_set_int(&options, "loop", std::clamp(loopCount, -1, 65535), 0);
    // The muxer takes each delay from the next frame's time; the last one needs saying.
    av_dict_set_int(&options, "final_delay",
                    std::clamp<int64_t>(std::llround(std::max(0.0, frames.last().delay) * 100), 0, 65535), 0);
    const int headerStatus = avformat_write_header(output.get(), &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
    // before the status is looked at.
    av_dict_free(&options);
    if (headerStatus < 0) return makeError(EncoderFailed, QStringLiteral("cannot start the GIF file"));

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame) return makeError(EncoderFailed, QStringLiteral("out of memory"));

    // Times and durations in hundredths of a second, the unit GIF delays are written in.
    std::deque<int64_t> durations;
    // Moves every packet that is ready from the encoder to the muxer. EAGAIN (a further frame is
    // needed) and EOF (fully drained) both end the loop as success.
    const auto writePackets = [&]() -> bool {
        while (true) {
            const int received = avcodec_receive_packet(encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) return false;
            // Packets leave the encoder in frame order, so the front of the queue belongs to this
            // one.
            if (!durations.empty()) {
                packet->duration = durations.front();
                durations.pop_front();
            }
            packet->stream_index = stream->index;
            // The muxer may have changed the stream's time base while writing the header.
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            if (av_interleaved_write_frame(output.get(), packet.get()) < 0) return false;
        }
    };

    // Start time of the next frame, the sum of the rounded durations so far: delays of 0.1 and
    // 0.25 s become 10 and 25, so the frames start at 0 and 10 and a third would start at 35.
    int64_t time = 0;
    for (const GifFrame& gifFrame : frames) {
        if (gifFrame.image.isNull())
            return makeError(NothingToWrite, QStringLiteral("a frame has no picture"));
        const QImage indexed = toPalette(gifFrame.image, canvas);
        frame->format = AV_PIX_FMT_PAL8;
        frame->width = canvas.width();
        frame->height = canvas.height();
        // Needs the format and size set above, which av_frame_unref clears after each frame.
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return makeError(EncoderFailed, QStringLiteral("out of memory"));
        // Copied row by row, because the two images may pad their rows differently.
        for (int y = 0; y < canvas.height(); ++y)
            std::memcpy(frame->data[0] + qsizetype(y) * frame->linesize[0], indexed.constScanLine(y),
                        size_t(canvas.width()));
        // The palette plane holds 256 native-endian ARGB words, as QImage's colour table does.
        auto* palette = reinterpret_cast<uint32_t*>(frame->data[1]);
        const QList<QRgb> colours = indexed.colorTable();
        // Entries beyond the colour table become 0, so the whole palette is defined.
        for (int i = 0; i < 256; ++i) palette[i] = i < colours.size() ? colours[i] : 0;
        const int64_t duration = std::max<int64_t>(0, std::llround(std::max(0.0, gifFrame.delay) * 100));
        frame->pts = time;
        time += duration;
        durations.push_back(duration);
        const int sent = avcodec_send_frame(encoder.get(), frame.get());
        av_frame_unref(frame.get());
        if (sent < 0 || !writePackets())
            return makeError(EncoderFailed, QStringLiteral("cannot encode a frame"));
    }
    // A null frame tells the encoder that no more input follows, so the next call drains it to
    // EOF.
    avcodec_send_frame(encoder.get(), nullptr);
    if (!writePackets() || av_write_trailer(output.get()) < 0)
        return makeError(EncoderFailed, QStringLiteral("cannot finish the GIF file"));
    // Bytes still in the I/O buffer have to reach the array before it is saved.
    avio_flush(output->pb);
    return saveAtomically(path, bytes);
}

}  // namespace graphics
