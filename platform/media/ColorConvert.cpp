#include "platform/media/ColorConvert.h"

#include "platform/media/Yuv420Conversion.h"

#include <QThread>

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace media {

namespace {

int swsMatrix(int matrix) {
    switch (matrix) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_ITU601;
    }
}

bool isYuv(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3;
}

// The "J" formats are full range by definition, whatever the tag says.
bool isFullRangeFormat(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P ||
           format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}

AVPixelFormat unJ(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

// 8-bit 4:2:0 frames at their own size take the direct conversions (Yuv420Conversion.h). Others are
// converted by swscale at their own size, with chroma interpolated for every pixel and accurate
// rounding: within half a level of the exact value. (swscale's fastest path truncates, darkening each
// decode by half a level on average, which adds up over export and re-import; without full chroma
// interpolation, accurate rounding leaves green two levels low.) Bilinear chroma costs half of bicubic.
constexpr int kSwsFlags = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
// Scaled in the same pass, each output pixel is the mean of the source area it covers (as a smooth
// downscale of the converted picture would make it).
constexpr int kScaledSwsFlags = SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
// Decoding feeds the player and the export one frame at a time, so frames from this height up are
// converted in horizontal bands on swscale's own threads: a 720p frame in about 1.4 ms on 4, 4 ms on one.
constexpr int kThreadedFromHeight = 360;
constexpr int kMostConversionThreads = 4;

int conversionThreads(int height) {
    if (height < kThreadedFromHeight) return 1;
    return std::clamp(QThread::idealThreadCount(), 1, kMostConversionThreads);
}

// A context set up with options, the only way to give swscale threads.
SwsContext* newConversionContext(QSize from, AVPixelFormat fromFormat, QSize to, AVPixelFormat toFormat,
                                 int flags, int threads) {
    SwsContext* context = sws_alloc_context();
    if (!context) return nullptr;
    av_opt_set_int(context, "srcw", from.width(), 0);
    av_opt_set_int(context, "srch", from.height(), 0);
    av_opt_set_int(context, "src_format", fromFormat, 0);
    av_opt_set_int(context, "dstw", to.width(), 0);
    av_opt_set_int(context, "dsth", to.height(), 0);
    av_opt_set_int(context, "dst_format", toFormat, 0);
    av_opt_set_int(context, "sws_flags", flags, 0);
    av_opt_set_int(context, "threads", threads, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

void keepImageMemory(void*, uint8_t*) {}

// A BGRA frame over the picture's own memory, for one conversion: swscale reads and writes frames only
// through references. The picture must outlive the frame; swscale never writes into a source.
ff::FramePtr frameOverImage(const QImage& image) {
    ff::FramePtr frame = ff::makeFrame();
    if (!frame || image.isNull()) return nullptr;
    frame->width = image.width();
    frame->height = image.height();
    frame->format = AV_PIX_FMT_BGRA;
    frame->data[0] = const_cast<uint8_t*>(image.constBits());
    frame->linesize[0] = int(image.bytesPerLine());
    frame->buf[0] = av_buffer_create(frame->data[0], size_t(image.sizeInBytes()), keepImageMemory, nullptr,
                                     AV_BUFFER_FLAG_READONLY);
    if (!frame->buf[0]) return nullptr;
    return frame;
}

void tagFrame(AVFrame* frame, const ColorTags& tags) {
    frame->colorspace = AVColorSpace(tags.matrix);
    frame->color_range = AVColorRange(tags.range);
    frame->color_primaries = AVColorPrimaries(tags.primaries);
    frame->color_trc = AVColorTransferCharacteristic(tags.transfer);
}

}  // namespace

ColorTags resolvedColorTags(const ColorTags& tags, int height) {
    ColorTags out = tags;
    if (out.matrix == AVCOL_SPC_UNSPECIFIED || out.matrix == AVCOL_SPC_RESERVED || out.matrix == AVCOL_SPC_RGB)
        out.matrix = height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    if (out.range != AVCOL_RANGE_JPEG) out.range = AVCOL_RANGE_MPEG;
    return out;
}

QImage FrameToBgra::convert(const AVFrame* frame, const ColorTags& streamTags, const QSize& size) {
    if (!frame || frame->width <= 0 || frame->height <= 0) return {};
    const QSize natural(frame->width, frame->height);
    const QSize out = size.isEmpty() ? natural : size;
    const auto srcFormat = AVPixelFormat(frame->format);
    ColorTags tags = streamTags;
    // Per-frame tags win over the stream's where the frame carries them.
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED) tags.matrix = frame->colorspace;
    if (frame->color_range != AVCOL_RANGE_UNSPECIFIED) tags.range = frame->color_range;
    if (isFullRangeFormat(srcFormat)) tags.range = AVCOL_RANGE_JPEG;
    tags = resolvedColorTags(tags, frame->height);
    if (out == natural) {
        QImage direct = newPicture(out);
        if (yuv420ToBgra(*frame, tags, direct)) return direct;
    }

    if (!context_ || frame->width != width_ || frame->height != height_ || frame->format != format_ ||
        out != outSize_ || !(tags == tags_)) {
        context_.reset(newConversionContext(natural, unJ(srcFormat), out, AV_PIX_FMT_BGRA,
                                            out == natural ? kSwsFlags : kScaledSwsFlags,
                                            conversionThreads(frame->height)));
        if (!context_) return {};
        if (isYuv(srcFormat)) {
            const int* coefficients = sws_getCoefficients(swsMatrix(tags.matrix));
            sws_setColorspaceDetails(context_.get(), coefficients, tags.range == AVCOL_RANGE_JPEG ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        }
        width_ = frame->width;
        height_ = frame->height;
        format_ = frame->format;
        outSize_ = out;
        tags_ = tags;
    }
    QImage image = newPicture(out);
    if (image.isNull()) return {};
    // The picture was just taken, so no other copy shares the memory swscale writes.
    const ff::FramePtr target = frameOverImage(image);
    if (!target) return {};
    // The source keeps its pixel format tag; a "J" format is read through its plain twin, as set up.
    ff::FramePtr source = ff::makeFrame();
    if (!source || av_frame_ref(source.get(), frame) < 0) return {};
    source->format = unJ(srcFormat);
    if (sws_scale_frame(context_.get(), target.get(), source.get()) < 0) return {};
    return image;
}

QImage FrameToBgra::newPicture(const QSize& size) {
    // A decoder's frames are let go a few at a time, once composed or shown; the memory of as many is
    // kept for the frames after them.
    constexpr std::size_t kIdlePictures = 3;
    if (!pictures_ || pictures_->size() != size) pictures_.emplace(size, kIdlePictures);
    return pictures_->take();
}

bool BgraToYuv::convert(const QImage& source, AVFrame* frame, const ColorTags& requested) {
    if (source.isNull() || !frame || frame->width <= 0 || frame->height <= 0) return false;
    QImage image = source.format() == QImage::Format_ARGB32_Premultiplied || source.format() == QImage::Format_RGB32 ||
                           source.format() == QImage::Format_ARGB32
                       ? source
                       : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const ColorTags tags = resolvedColorTags(requested, frame->height);
    if (av_frame_make_writable(frame) < 0) return false;
    if (bgraToYuv420(image, *frame, tags)) {
        tagFrame(frame, tags);
        return true;
    }
    if (!context_ || image.width() != srcWidth_ || image.height() != srcHeight_ || frame->width != dstWidth_ ||
        frame->height != dstHeight_ || frame->format != dstFormat_ || !(tags == tags_)) {
        context_.reset(newConversionContext(image.size(), AV_PIX_FMT_BGRA, QSize(frame->width, frame->height),
                                            AVPixelFormat(frame->format), SWS_BICUBIC | SWS_ACCURATE_RND,
                                            threads_ > 0 ? threads_ : conversionThreads(frame->height)));
        if (!context_) return false;
        sws_setColorspaceDetails(context_.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 sws_getCoefficients(swsMatrix(tags.matrix)), tags.range == AVCOL_RANGE_JPEG ? 1 : 0, 0,
                                 1 << 16, 1 << 16);
        srcWidth_ = image.width();
        srcHeight_ = image.height();
        dstWidth_ = frame->width;
        dstHeight_ = frame->height;
        dstFormat_ = frame->format;
        tags_ = tags;
    }
    const ff::FramePtr from = frameOverImage(image);
    if (!from) return false;
    if (sws_scale_frame(context_.get(), frame, from.get()) < 0) return false;
    tagFrame(frame, tags);
    return true;
}

}  // namespace media
