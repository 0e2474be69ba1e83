/*
 * Builds instructions with their starting values and guards the list of layer instructions with a
 * mutex. Reading hands out a copy taken under the lock, so a caller can walk its list while
 * another thread replaces or extends the stored one.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositionInstruction.h"

#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCustomVideoCompositionLayerInstruction.h"

std::shared_ptr<ZQAVVideoCompositionInstruction> ZQAVVideoCompositionInstruction::create() {
    auto instruction = std::make_shared<ZQAVVideoCompositionInstruction>();
    instruction->setEnablePostProcessing(true);
    instruction->setContainsTweening(false);
    instruction->setPassthroughTrackID(0);
    instruction->setRequiredSourceTrackIDs(std::nullopt);
    instruction->setMainLayerInstructions({});
    instruction->setTimeRange(media::TimeRange::invalid());
    return instruction;
}

ZQAVVideoCompositionInstruction::LayerInstructionList ZQAVVideoCompositionInstruction::mainLayerInstructions()
    const {
    std::lock_guard lock(layerMutex_);
    return mainLayerInstructions_;
}

void ZQAVVideoCompositionInstruction::setMainLayerInstructions(const LayerInstructionList& instructions) {
    std::lock_guard lock(layerMutex_);
    mainLayerInstructions_ = instructions;
}

void ZQAVVideoCompositionInstruction::addMainLayerInstruction(
    const std::shared_ptr<ZQAVCustomVideoCompositionLayerInstruction>& instruction) {
    // One lock spans copy, append and store, so two threads appending at once cannot lose an
    // entry. The member is used directly because the getter and setter would lock the same
    // non-recursive mutex again.
    std::lock_guard lock(layerMutex_);
    LayerInstructionList list = mainLayerInstructions_;
    list.append(instruction);
    mainLayerInstructions_ = std::move(list);
}
