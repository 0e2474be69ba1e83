// ZQAVEnginePlayerPort — the preview controller's port on the engine: the player of
// ZQAVBuilder::sharedInstance() (read anew on every call, so a rebuilt player is always the one asked).
// Main thread only.
#pragma once

#include "app/preview/ZQAVPreViewPlayerPort.h"

class ZQAVEnginePlayerPort : public ZQAVPreViewPlayerPort {
  public:
    bool hasPlayItem() const override;
    double playItemCurrentSeconds() const override;
    double playItemDurationSeconds() const override;
    double currentDurationSeconds() const override;
    double currentRate() const override;
    bool isPlaying() const override;
    bool isPreViewMode() const override;
    std::optional<EditRange> editItem() const override;
    double maxVideoTimeDuration() const override;
    QImage preViewImage() const override;
    void play() override;
    void pause() override;
    void preStep() override;
    void nextStep() override;
    void seekToTime(const media::Time& time) override;
    void setVolume(double volume) override;
    void endPreView() override;
    void pauseCurrentAndSeekToZero() override;
    void observePosition(std::function<void(double seconds)> block) override;
};
