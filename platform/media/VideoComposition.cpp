/*
 * Keeps instructions in the order given and scans them from the front, so the earlier one wins
 * where two overlap.
 */
#include "platform/media/VideoComposition.h"

namespace media {

std::shared_ptr<VideoComposition> VideoComposition::create() {
    return std::make_shared<VideoComposition>();
}

void VideoComposition::setInstructions(
    const QList<std::shared_ptr<VideoCompositionInstruction>>& instructions) {
    instructions_.clear();
    // Nulls are dropped here because instructionForTime dereferences each entry unchecked.
    for (const auto& i : instructions)
        if (i) instructions_.append(i);
}

std::shared_ptr<VideoCompositionInstruction> VideoComposition::instructionForTime(const Time& time) const {
    for (const auto& i : instructions_)
        if (i->coversTime(time)) return i;
    return nullptr;
}

}  // namespace media
