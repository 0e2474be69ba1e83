// ZQAVPlayManager — remembers one composition instruction and answers where it ends. The one instance
// (manager(), made on first call from any thread); main thread otherwise.
#pragma once

#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositionInstruction.h"

#include "platform/media/Time.h"

#include <memory>

class ZQAVPlayManager {
  public:
    static ZQAVPlayManager& manager();

    std::shared_ptr<ZQAVVideoCompositionInstruction> currentInstruction() const { return currentInstruction_; }
    void updateInstruction(const std::shared_ptr<ZQAVVideoCompositionInstruction>& instruction) {
        currentInstruction_ = instruction;
    }
    void clear() { currentInstruction_.reset(); }
    // The end of the current instruction's range; zero without an instruction (or a range without an end).
    media::Time currentPartTime() const;

    ZQAVPlayManager(const ZQAVPlayManager&) = delete;
    ZQAVPlayManager& operator=(const ZQAVPlayManager&) = delete;

  private:
    ZQAVPlayManager() = default;
    std::shared_ptr<ZQAVVideoCompositionInstruction> currentInstruction_;
};
