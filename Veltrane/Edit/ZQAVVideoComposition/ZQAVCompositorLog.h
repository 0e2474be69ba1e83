// ZQAVCompositorLog — the compositor's lines in the edit log, kept from flooding it: the log has no size
// limit and a compositor runs 30 frames a second for hours. A line of a given kind is written when its
// text differs from the last one written for that kind, and otherwise once every kRepeatEvery frames.
// Frame counting, not clock time, so the lines written depend only on the frames composed.
//
// Owned by one compositor and used under its lock (one thread at a time).
#pragma once

#include <QString>

#include <cstdint>
#include <map>

class ZQAVCompositorLog {
  public:
    enum class Kind { MainImageSize, MissingFrame, EffectFailed };
    // About ten seconds of playback.
    static constexpr uint64_t kRepeatEvery = 300;

    // Starts a frame: kinds not reported during the previous frame forget their last text, so a new run
    // of the same condition is reported again.
    void beginFrame();
    // INFO (MainImageSize) or WARN line, when due.
    void report(Kind kind, const QString& text);

  private:
    struct State {
        QString lastText;
        uint64_t lastFrame = 0;
        bool seenThisFrame = false;
        bool seenLastFrame = false;
    };
    uint64_t frame_ = 0;
    std::map<Kind, State> states_;
};
