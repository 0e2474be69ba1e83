#include "platform/media/ColorConvert.h"

extern "C" {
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

constexpr int kSwsFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;

}  // namespace

ColorTags resolvedColorTags(const ColorTags& tags, int height) {
    ColorTags out = tags;
    if (out.matrix == AVCOL_SPC_UNSPECIFIED || out.matrix == AVCOL_SPC_RESERVED || out.matrix == AVCOL_SPC_RGB)
        out.matrix = height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    if (out.range != AVCOL_RANGE_JPEG) out.range = AVCOL_RANGE_MPEG;
    return out;
}

QImage FrameToBgra::convert(const AVFrame* frame, const ColorTags& streamTags) {
    if (!frame || frame->width <= 0 || frame->height <= 0) return {};
    const auto srcFormat = AVPixelFormat(frame->format);
    ColorTags tags = streamTags;
    // Per-frame tags win over the stream's where the frame carries them.
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED) tags.matrix = frame->colorspace;
    if (frame->color_range != AVCOL_RANGE_UNSPECIFIED) tags.range = frame->color_range;
    if (isFullRangeFormat(srcFormat)) tags.range = AVCOL_RANGE_JPEG;
    tags = resolvedColorTags(tags, frame->height);

    if (!context_ || frame->width != width_ || frame->height != height_ || frame->format != format_ || !(tags == tags_)) {
        context_.reset(sws_getContext(frame->width, frame->height, unJ(srcFormat), frame->width, frame->height,
                                      AV_PIX_FMT_BGRA, kSwsFlags, nullptr, nullptr, nullptr));
        if (!context_) return {};
        if (isYuv(srcFormat)) {
            const int* coefficients = sws_getCoefficients(swsMatrix(tags.matrix));
            sws_setColorspaceDetails(context_.get(), coefficients, tags.range == AVCOL_RANGE_JPEG ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        }
        width_ = frame->width;
        height_ = frame->height;
        format_ = frame->format;
        tags_ = tags;
    }
    QImage image(frame->width, frame->height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(context_.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    if (rows != frame->height) return {};
    return image;
}

bool BgraToYuv::convert(const QImage& source, AVFrame* frame, const ColorTags& requested) {
    if (source.isNull() || !frame || frame->width <= 0 || frame->height <= 0) return false;
    QImage image = source.format() == QImage::Format_ARGB32_Premultiplied || source.format() == QImage::Format_RGB32 ||
                           source.format() == QImage::Format_ARGB32
                       ? source
                       : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const ColorTags tags = resolvedColorTags(requested, frame->height);
    if (!context_ || image.width() != srcWidth_ || image.height() != srcHeight_ || frame->width != dstWidth_ ||
        frame->height != dstHeight_ || frame->format != dstFormat_ || !(tags == tags_)) {
        context_.reset(sws_getContext(image.width(), image.height(), AV_PIX_FMT_BGRA, frame->width, frame->height,
                                      AVPixelFormat(frame->format), SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr,
                                      nullptr));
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
    const uint8_t* src[4] = {image.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (av_frame_make_writable(frame) < 0) return false;
    const int rows = sws_scale(context_.get(), src, srcStride, 0, image.height(), frame->data, frame->linesize);
    if (rows != frame->height) return false;
    frame->colorspace = AVColorSpace(tags.matrix);
    frame->color_range = AVColorRange(tags.range);
    frame->color_primaries = AVColorPrimaries(tags.primaries);
    frame->color_trc = AVColorTransferCharacteristic(tags.transfer);
    return true;
}

}  // namespace media
