#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCompositorFrame.h"

#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVFrameConversions.h"

#include <cstring>

bool ZQAVCompositorFrame::coverWith(const QImage& picture) {
    if (!buffer.isNull() || !context || picture.isNull() || picture.size() != context->size() ||
        picture.format() != QImage::Format_ARGB32_Premultiplied || !ZQAVFrameConversions::isOpaque(picture))
        return false;
    QImage output = context->newUnfilledPixelBuffer();
    if (output.isNull()) return false;
    const std::size_t rowBytes = std::size_t(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y) std::memcpy(output.scanLine(y), picture.constScanLine(y), rowBytes);
    buffer = std::move(output);
    return true;
}
