/*
 * Turns picture data into a list of frames with optional delays. GIFs and animated PNGs go through
 * FFmpeg, which reads the bytes from memory by way of two callbacks, while other pictures go to
 * ImageDecode and come back as one frame without a delay. Packets are read one at a time; each
 * packet's delay is queued before it is sent, and the frames that come out take the delays in the
 * same order. Failures are reported in the result's error, and an animation keeps the frames
 * decoded before the failure, so a result can hold both.
 */
#include "platform/graphics/AnimatedImageDecode.h"

#include "platform/graphics/FrameDelays.h"
#include "platform/graphics/ImageDecode.h"

#include <cstring>
#include <deque>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace graphics {

const QString AnimatedImageDecode::kErrorDomain = QStringLiteral("graphics.animatedImageDecode");

// A missing delay is treated as 0, and FrameDelays decides how long that is shown.
double AnimatedImageFrame::shownDelay() const {
    return FrameDelays::shownDelay(delay.value_or(0.0));
}

double AnimatedImage::totalDelay() const {
    double total = 0;
    for (const auto& frame : frames) total += frame.delay.value_or(0.0);
    return total;
}

namespace {

core::Error makeError(int code, const QString& message) {
    return core::Error(AnimatedImageDecode::kErrorDomain, code, message);
}

QString ffmpegMessage(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// FFmpeg reads the file's bytes from memory through these callbacks.
struct MemorySource {
    // Borrowed, not owned: the byte array must outlive the I/O context that reads through it. The
    // position stays between 0 and the data's size, a rule both callbacks keep.
    const QByteArray* data = nullptr;
    qint64 position = 0;
};

// The end is reported as AVERROR_EOF, not as 0 bytes. With 20000 bytes of data and requests for
// 16384, the calls return 16384, then 3616, then the end.
int readBytes(void* opaque, uint8_t* buffer, int size) {
    auto* source = static_cast<MemorySource*>(opaque);
    const qint64 left = source->data->size() - source->position;
    if (left <= 0) return AVERROR_EOF;
    const int count = int(std::min<qint64>(left, size));
    std::memcpy(buffer, source->data->constData() + source->position, size_t(count));
    source->position += count;
    return count;
}

int64_t seekBytes(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<MemorySource*>(opaque);
    const qint64 size = source->data->size();
    // FFmpeg uses this flag to ask for the total size, so the position must not move.
    if (whence & AVSEEK_SIZE) return size;
    qint64 target = offset;
    // AVSEEK_FORCE is only a hint added to the mode, so it is masked off before the comparison.
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            target += source->position;
            break;
        case SEEK_END:
            target += size;
            break;
        default:
            return AVERROR(EINVAL);
    }
    // A target equal to the size is allowed, and the next read then reports the end. In 100 bytes
    // of data, SEEK_END with -1 lands on 99, and with 1 it is refused.
    if (target < 0 || target > size) return AVERROR(EINVAL);
    source->position = target;
    return target;
}

// Closing the input frees the context but not the caller-made I/O context, so that pointer is
// saved first. The buffer is freed through io->buffer because FFmpeg may have replaced the one it
// was given, and avio_context_free() does not release it.
struct InputDeleter {
    void operator()(AVFormatContext* context) const {
        AVIOContext* io = context->pb;
        avformat_close_input(&context);  // leaves a caller-made I/O context alone
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};
// This and the next two adapt FFmpeg's free functions, which take the address of a pointer and set
// it to null; here that is only the local copy.
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Copies a decoded frame into a QImage of the same size that owns its pixels, whatever pixel
// format the decoder used. A null image means failure. BGRA is how Format_ARGB32 lies in memory on
// little-endian machines, and since nothing is scaled, the cheap SWS_POINT filter is enough.
QImage toImage(const AVFrame& frame) {
    QImage image(frame.width, frame.height, QImage::Format_ARGB32);
    if (image.isNull()) return {};
    std::unique_ptr<SwsContext, decltype(&sws_freeContext)> converter(
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width, frame.height,
                       AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr),
        &sws_freeContext);
    if (!converter) return {};
    // BGRA is a packed format, so only the first plane is used; its stride comes from the image
    // because QImage may pad its rows.
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(converter.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) <= 0)
        return {};
    // The converter writes straight alpha, so premultiplying is a separate last step.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Demuxes and decodes a GIF or APNG held in `data`, appending frames to `result`.
void decodeAnimation(const QByteArray& data, const PictureDecodeLimits& limits, AnimatedImage& result) {
    // decode() comes here only for a GIF or an animated PNG, so anything that is not a GIF is read
    // as APNG.
    const bool gif = result.format == PictureFormat::Gif;
    MemorySource source{&data, 0};
    constexpr int kBufferSize = 16 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kBufferSize, 0, &source, &readBytes, nullptr, &seekBytes)
               : nullptr;
    // Each allocation depends on the one before, so a null here covers all three. The cleanup
    // frees the buffer through the I/O context if there is one, and directly if there is not.
    AVFormatContext* rawInput = io ? avformat_alloc_context() : nullptr;
    if (!rawInput) {
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        } else {
            av_free(buffer);
        }
        result.error = makeError(AnimatedImageDecode::Damaged, QStringLiteral("out of memory"));
        return;
    }
    rawInput->pb = io;
    // The flag marks the I/O context as the caller's, so FFmpeg does not close it with the input.
    rawInput->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVDictionary* options = nullptr;
    // Play the file once, and hand over a GIF's delays as written (no replacement of small ones).
    av_dict_set(&options, "ignore_loop", "1", 0);
    if (gif) av_dict_set(&options, "min_delay", "0", 0);
    // Naming the demuxer skips probing, so an animated PNG cannot end up with a reader for still
    // pictures.
    const AVInputFormat* demuxer = av_find_input_format(gif ? "gif" : "apng");
    int status = avformat_open_input(&rawInput, nullptr, demuxer, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (status < 0) {
        // avformat_open_input frees the context on failure, not our I/O context.
        av_freep(&io->buffer);
        avio_context_free(&io);
        result.error = makeError(AnimatedImageDecode::Damaged,
                                 QStringLiteral("damaged %1 file: %2")
                                     .arg(pictureFormatName(result.format), ffmpegMessage(status)));
        return;
    }
    // From here the deleter frees both the context and its I/O, so the returns below need no
    // cleanup. As it is declared after `source`, it is destroyed first, while the callbacks' data
    // still exists.
    std::unique_ptr<AVFormatContext, InputDeleter> input(rawInput);
    if (input->nb_streams < 1 || input->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        result.error = makeError(AnimatedImageDecode::Damaged, QStringLiteral("no pictures in the file"));
        return;
    }
    AVStream* stream = input->streams[0];
    const int width = stream->codecpar->width, height = stream->codecpar->height;
    // Checks the size the header claims before a decoder is made; drain() checks each frame again,
    // since a frame's size can differ.
    if (!limits.allows(width, height)) {
        result.error = makeError(AnimatedImageDecode::TooLarge,
                                 QStringLiteral("picture of %1 x %2 is too large").arg(width).arg(height));
        return;
    }

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        result.error = makeError(AnimatedImageDecode::Damaged, QStringLiteral("no decoder for the file"));
        return;
    }
    // Frame threading would hold frames back while later packets are sent; one thread avoids that
    // delay.
    decoder->thread_count = 1;
    if ((status = avcodec_open2(decoder.get(), codec, nullptr)) < 0) {
        result.error = makeError(AnimatedImageDecode::Damaged, ffmpegMessage(status));
        return;
    }

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame) {
        result.error = makeError(AnimatedImageDecode::Damaged, QStringLiteral("out of memory"));
        return;
    }
    std::deque<std::optional<double>> delays;  // one per packet sent, taken by the frame it makes
    qint64 decodedBytes = 0;
    // A GIF's delays as written: FFmpeg turns a 0 into one hundredth. Its images and packets go one to one.
    const QList<int> gifHundredths = gif ? FrameDelays::gifHundredths(data).value_or(QList<int>()) : QList<int>();
    // Index of the next packet in gifHundredths; it counts only packets of stream 0, so the two
    // stay in step.
    qsizetype packetsSent = 0;

    // Takes every frame the decoder has ready; false once decoding must stop.
    const auto drain = [&]() -> bool {
        while (true) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            // Both are normal ends: the decoder wants another packet, or it has been flushed and
            // is empty.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) {
                result.error = makeError(AnimatedImageDecode::Damaged,
                                         QStringLiteral("damaged frame: %1").arg(ffmpegMessage(received)));
                return false;
            }
            // Taken before the checks below, so each received frame uses up one entry; a frame
            // without an entry gets no delay.
            const std::optional<double> delay = delays.empty() ? std::nullopt : delays.front();
            if (!delays.empty()) delays.pop_front();
            if (!limits.allows(frame->width, frame->height)) {
                result.error = makeError(AnimatedImageDecode::TooLarge, QStringLiteral("frame is too large"));
                return false;
            }
            // With a limit of 3, three frames are kept and the arrival of a fourth sets the error.
            if (result.frames.size() >= limits.maxFrames) {
                result.error = makeError(AnimatedImageDecode::TooManyFrames,
                                         QStringLiteral("more than %1 frames").arg(limits.maxFrames));
                return false;
            }
            // Counts four bytes per pixel, the size of the converted image, before that image is
            // made. Frames of 500 x 400 add 800000 each, so a limit of 80000000 admits 100 of them
            // and stops at the next.
            decodedBytes += qint64(frame->width) * frame->height * 4;
            if (decodedBytes > limits.maxDecodedBytes) {
                result.error =
                    makeError(AnimatedImageDecode::TooLarge, QStringLiteral("frames too large together"));
                return false;
            }
            QImage image = toImage(*frame);
            // The image has its own copy of the pixels, so the decoder's buffers can go back at
            // once.
            av_frame_unref(frame.get());
            if (image.isNull()) {
                result.error =
                    makeError(AnimatedImageDecode::Damaged, QStringLiteral("frame cannot be converted"));
                return false;
            }
            result.frames.append({std::move(image), delay});
        }
    };

    while ((status = av_read_frame(input.get(), packet.get())) >= 0) {
        if (packet->stream_index != 0) {
            av_packet_unref(packet.get());
            continue;
        }
        // The delay must be worked out before the packet is released, as the APNG case reads it
        // from the packet's bytes. A GIF value of 7 hundredths becomes 0.07 s; a GIF packet beyond
        // the parsed list uses the duration FFmpeg gives, if it is not negative.
        if (gif && packetsSent < gifHundredths.size())
            delays.push_back(gifHundredths[packetsSent] / 100.0);
        else if (gif)
            delays.push_back(packet->duration >= 0
                                 ? std::optional<double>(packet->duration * av_q2d(stream->time_base))
                                 : std::nullopt);
        else
            delays.push_back(FrameDelays::apngDelay(packet->data, packet->size));
        ++packetsSent;
        // The send needs no retry for a full decoder, because drain() empties it after each
        // packet.
        const int sent = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent < 0) {
            // A damaged frame: keep what came before it.
            result.error = makeError(AnimatedImageDecode::Damaged,
                                     QStringLiteral("damaged frame: %1").arg(ffmpegMessage(sent)));
            return;
        }
        if (!drain()) return;
    }
    // A read error is noted but does not return, so the frames still inside the decoder are
    // collected below.
    if (status != AVERROR_EOF)
        result.error = makeError(AnimatedImageDecode::Damaged,
                                 QStringLiteral("damaged %1 file: %2")
                                     .arg(pictureFormatName(result.format), ffmpegMessage(status)));
    // A null packet tells the decoder that the input is over, so it hands out the frames it still
    // holds.
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain()) return;
    // FFmpeg's GIF reader ends quietly where a file is cut short; a whole GIF ends with its trailer byte
    // (some writers pad after it with zeros).
    if (gif && result.error.isNull()) {
        // Steps back over the zero padding: data ending in ';' and two zeros leaves `end` just
        // after the ';'. Data of nothing but zeros leaves 0, which counts as cut short. The frames
        // stay in the result either way.
        qsizetype end = data.size();
        while (end > 0 && data.at(end - 1) == '\0') --end;
        if (end == 0 || data.at(end - 1) != ';')
            result.error =
                makeError(AnimatedImageDecode::Damaged, QStringLiteral("the GIF file is cut short"));
    }
    // An earlier error is more exact, so this one is set only when there is none.
    if (result.frames.isEmpty() && result.error.isNull())
        result.error = makeError(AnimatedImageDecode::Damaged, QStringLiteral("no frame could be decoded"));
}

}  // namespace

AnimatedImage AnimatedImageDecode::readFile(const QString& path, const PictureDecodeLimits& limits) {
    core::Error error;
    const QByteArray data = ImageDecode::readFileBytes(path, limits.maxFileBytes, &error);
    // Empty data stands for every kind of read failure, and the error's code tells them apart.
    // Codes other than Empty and TooLarge become CannotOpen, with the message kept.
    if (data.isEmpty()) {
        AnimatedImage result;
        result.error = makeError(error.code == ImageDecode::Empty      ? Empty
                                 : error.code == ImageDecode::TooLarge ? TooLarge
                                                                       : CannotOpen,
                                 error.message);
        return result;
    }
    return decode(data, limits);
}

AnimatedImage AnimatedImageDecode::decode(const QByteArray& data, const PictureDecodeLimits& limits) {
    AnimatedImage result;
    if (data.isEmpty()) {
        result.error = makeError(Empty, QStringLiteral("no picture data"));
        return result;
    }
    // The first bytes are enough to tell the format, while the check for an animated PNG gets the
    // whole data.
    result.format = sniffPictureFormat(data.left(64));
    // A GIF counts as animated even with a single frame, so every GIF takes the FFmpeg path and
    // keeps its delay.
    result.animated = result.format == PictureFormat::Gif || isAnimatedPng(data);
    if (result.animated) {
        decodeAnimation(data, limits, result);
        return result;
    }
    if (result.format == PictureFormat::Unknown) {
        result.error = makeError(UnknownFormat, QStringLiteral("not a picture file"));
        return result;
    }
    DecodedImage still = ImageDecode::decode(data, limits);
    if (!still.ok()) {
        result.error = makeError(still.error.code, still.error.message);
        return result;
    }
    // A still picture has no delay at all, which differs from a delay of 0 in the file.
    result.frames.append({std::move(still.image), std::nullopt});
    return result;
}

}  // namespace graphics
