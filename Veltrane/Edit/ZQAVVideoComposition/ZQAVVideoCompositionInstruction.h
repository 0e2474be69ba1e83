// ZQAVVideoCompositionInstruction — the instruction a video composition with this engine's compositors
// carries: which span of composition time the compositor covers (`timeRange`, set by its owner before use)
// and which source frames it needs (all of them). It carries no drawing data: the compositors draw from the
// timeline model or from the library-preview state. A fresh instruction has post-processing on (the
// export's layers are laid over the frames), no tweening, no pass-through track, no list of required
// tracks (every source track is delivered), no layer instructions and an invalid time range.
//
// Ownership: shared by the builder (one for the whole timeline), the player's previews (one each) and the
// readers made from their video compositions. Threads: every accessor takes a short lock, so the main
// thread may set the range while readers read it.
//
//   auto instruction = ZQAVVideoCompositionInstruction::create();
//   instruction->setTimeRange(media::TimeRange(media::Time::zero(), composition->duration()));
//   videoComposition->setInstructions({instruction});
#pragma once

#include "platform/media/VideoCompositionInstruction.h"

#include <QList>

#include <memory>
#include <mutex>

class ZQAVCustomVideoCompositionLayerInstruction;

class ZQAVVideoCompositionInstruction : public media::VideoCompositionInstruction {
  public:
    using LayerInstructionList = QList<std::shared_ptr<ZQAVCustomVideoCompositionLayerInstruction>>;

    // `new`: the values listed above, each set through its setter.
    static std::shared_ptr<ZQAVVideoCompositionInstruction> create();
    ZQAVVideoCompositionInstruction() = default;

    // Read by neither the readers nor the compositors.
    LayerInstructionList mainLayerInstructions() const;
    void setMainLayerInstructions(const LayerInstructionList& instructions);
    // A new list: the old entries followed by `instruction`.
    void addMainLayerInstruction(
        const std::shared_ptr<ZQAVCustomVideoCompositionLayerInstruction>& instruction);

  private:
    mutable std::mutex layerMutex_;
    LayerInstructionList mainLayerInstructions_;
};
