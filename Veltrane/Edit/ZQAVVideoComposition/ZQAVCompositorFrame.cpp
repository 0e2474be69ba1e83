/*
 * Claims a frame's untouched output by copying one opaque picture into it.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCompositorFrame.h"

#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVFrameConversions.h"

bool ZQAVCompositorFrame::coverWith(const QImage& picture) {
    if (!buffer.isNull() || !context || picture.isNull() || picture.size() != context->size()) return false;
    QImage output = context->newUnfilledPixelBuffer();
    if (output.isNull() || !ZQAVFrameConversions::copyIfOpaque(picture, output)) return false;
    // Assigned only after a full copy, so a refusal leaves canvas() to start from black.
    buffer = std::move(output);
    return true;
}
