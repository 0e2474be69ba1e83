/*
 * Thins repeated log lines per kind by counting frames: beginFrame ages the seen flags, and report
 * decides from them whether a line is due.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCompositorLog.h"

#include "Veltrane/Utils/ZQAVEditLog.h"

void ZQAVCompositorLog::beginFrame() {
    ++frame_;
    for (auto& [kind, state] : states_) {
        state.seenLastFrame = state.seenThisFrame;
        state.seenThisFrame = false;
    }
}

void ZQAVCompositorLog::report(Kind kind, const QString& text) {
    State& state = states_[kind];
    const bool continuing = state.seenLastFrame || state.seenThisFrame;
    state.seenThisFrame = true;
    // A text written at frame 10 and reported unchanged in every frame is written again at frame
    // 310.
    const bool due = !continuing || text != state.lastText || frame_ - state.lastFrame >= kRepeatEvery;
    if (!due) return;
    state.lastText = text;
    state.lastFrame = frame_;
    if (kind == Kind::MainImageSize)
        ZQAVEditLog::EditLogI(text);
    else
        ZQAVEditLog::EditLogW(text);
}
