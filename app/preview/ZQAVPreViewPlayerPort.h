// ZQAVPreViewPlayerPort — what the preview panel's controller asks of the engine's player, in seconds and
// plain values, so that the controller can be driven by a fake in tests. ZQAVEnginePlayerPort answers it
// from ZQAVBuilder's player. Main thread only.
#pragma once

#include "platform/media/Time.h"

#include <QImage>

#include <functional>
#include <optional>

class ZQAVPreViewPlayerPort {
  public:
    // The main-track clip in edit mode: its start on the timeline and the duration of its source range.
    struct EditRange {
        double start = 0;
        double duration = 0;
        double end() const { return start + duration; }
    };

    virtual ~ZQAVPreViewPlayerPort() = default;

    // The timeline player's item (`playItem`): whether there is one, its current time and duration.
    virtual bool hasPlayItem() const = 0;
    virtual double playItemCurrentSeconds() const = 0;
    virtual double playItemDurationSeconds() const = 0;
    // The duration of the shown player's current item (0 without one) and the shown player's rate.
    virtual double currentDurationSeconds() const = 0;
    virtual double currentRate() const = 0;
    // The engine player's own tests (`isPlaying`, `isPreViewMode`, `editItem`).
    virtual bool isPlaying() const = 0;
    virtual bool isPreViewMode() const = 0;
    virtual std::optional<EditRange> editItem() const = 0;
    // The end of the longest video track (seconds; 0 without video).
    virtual double maxVideoTimeDuration() const = 0;
    // The still picture of a running library preview; null when none.
    virtual QImage preViewImage() const = 0;

    // The engine player's transport.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void preStep() = 0;
    virtual void nextStep() = 0;
    virtual void seekToTime(const media::Time& time) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void endPreView() = 0;
    // Pauses the shown platform player and seeks it to zero (the end of playback).
    virtual void pauseCurrentAndSeekToZero() = 0;
    // Adds a periodic observer at 1/8 s to the shown platform player and files its token with the engine,
    // which removes it before its next rebuild.
    virtual void observePosition(std::function<void(double seconds)> block) = 0;
};
