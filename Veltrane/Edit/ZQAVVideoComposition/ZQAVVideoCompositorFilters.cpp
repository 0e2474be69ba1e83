// The background fill and the filters of the filter tracks over a main-clip picture.
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

namespace {

// Whether `image` covers a frame of `size` completely: of that size and opaque, so that no pixel of a
// background fill behind it could show.
bool coversFrame(const QImage& image, const QSize& size) {
    if (image.size() != size) return false;
    if (!image.hasAlphaChannel()) return true;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return false;
    return ZQAVFrameConversions::isOpaque(image);
}

}  // namespace

QImage ZQAVVideoCompositor::appendFilters(const FilterItemList& filters, const ZQAVMainItem* item,
                                          const QImage& image) {
    (void)item;
    std::lock_guard lock(frameMutex_);
    if (image.isNull()) return {};
    const QSize size = renderSize();
    if (size.isEmpty()) return image;
    // The fill lies behind the picture, so a picture that covers the frame needs none: the GPU blur of a
    // whole frame is the dearest step of an unadjusted clip.
    QImage picture = coversFrame(image, size) ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                              : ZQOpenGLTransitionHelper::renderBlurBackground(
                                                    glBlurBackground_, image, QSizeF(size), fillBitmaps_)
                                                    .image;
    if (picture.isNull())
        picture =
            ZQAVFrameConversions::imageRefFromCIImage(imageAppendBgWithImage(imageFixedWithImage(image)));
    if (picture.isNull()) return image;

    // CPU filters at once, in track order; GPU filters gathered for one engine call after them.
    FilterItemList gpuFilters;
    for (const auto& filter : filters) {
        if (!filter) continue;
        const int64_t type = filter->filterType();
        if (type > 100) {
            gpuFilters.append(filter);
            continue;
        }
        if (std::optional<QImage> filtered = coreImageWithImageRef(picture, type))
            picture = std::move(*filtered);
        else
            log_.report(ZQAVCompositorLog::Kind::EffectFailed,
                        QStringLiteral("filter %1 gave no picture").arg(type));
    }
    if (gpuFilters.isEmpty()) return picture;
    // A failed engine call answers the picture it was given: the frame goes on without the GPU filters.
    const ZQGLImageResult result =
        ZQOpenGLTransitionHelper::filterWithGLFileters(gpuFilters, picture, compositionTime_);
    return (result.rendered && !result.image.isNull()) ? result.image : picture;
}

std::optional<QImage> ZQAVVideoCompositor::coreImageWithImageRef(const QImage& image, int64_t type) {
    if (image.isNull()) return std::nullopt;
    return ZQAVFilterHelper::filterImageWithType(image, type);
}
