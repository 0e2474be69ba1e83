/*
 * Answers the preview controller's queries and commands through the engine's player, turning media
 * times into plain seconds on the way. The answers come from two sources: the play item of the
 * engine player itself, and the current player inside it with its own current item. Either may be
 * absent, and the time queries then give 0. The port keeps no state of its own.
 */
#include "app/preview/ZQAVEnginePlayerPort.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <cmath>

namespace {

// The methods that use this dereference the result unchecked, so the builder must already have a
// player when they are called.
std::shared_ptr<ZQAVVideoPlayer> enginePlayer() { return ZQAVBuilder::sharedInstance().player(); }

// A time that is not a number, such as an indefinite duration, reads as 0, so callers never get
// NaN or infinity.
double secondsOf(const media::Time& time) {
    const double s = time.isNumeric() ? time.seconds() : 0.0;
    return std::isfinite(s) ? s : 0.0;
}

}  // namespace

bool ZQAVEnginePlayerPort::hasPlayItem() const { return enginePlayer()->playItem() != nullptr; }

double ZQAVEnginePlayerPort::playItemCurrentSeconds() const {
    const auto item = enginePlayer()->playItem();
    return item ? secondsOf(item->currentTime()) : 0.0;
}

double ZQAVEnginePlayerPort::playItemDurationSeconds() const {
    const auto item = enginePlayer()->playItem();
    return item ? secondsOf(item->duration()) : 0.0;
}

double ZQAVEnginePlayerPort::currentDurationSeconds() const {
    const auto player = enginePlayer()->currentPlayer();
    return player && player->currentItem() ? secondsOf(player->currentItem()->duration()) : 0.0;
}

double ZQAVEnginePlayerPort::currentRate() const {
    const auto player = enginePlayer()->currentPlayer();
    return player ? player->rate() : 0.0;
}

bool ZQAVEnginePlayerPort::isPlaying() const { return enginePlayer()->isPlaying(); }
bool ZQAVEnginePlayerPort::isPreViewMode() const { return enginePlayer()->isPreViewMode(); }

// The pair is start and duration, not start and end: a clip edited from 2 s to 5 s gives {2, 3}.
std::optional<ZQAVPreViewPlayerPort::EditRange> ZQAVEnginePlayerPort::editItem() const {
    const auto item = enginePlayer()->editItem();
    if (!item) return std::nullopt;
    return EditRange{secondsOf(item->startTime()), secondsOf(item->timeRange().duration)};
}

double ZQAVEnginePlayerPort::maxVideoTimeDuration() const {
    return secondsOf(ZQAVBuilder::sharedInstance().maxVideoTimeDuration());
}

QImage ZQAVEnginePlayerPort::preViewImage() const { return enginePlayer()->preViewImage(); }
void ZQAVEnginePlayerPort::play() { enginePlayer()->play(); }
void ZQAVEnginePlayerPort::pause() { enginePlayer()->pause(); }
void ZQAVEnginePlayerPort::preStep() { enginePlayer()->preStep(); }
void ZQAVEnginePlayerPort::nextStep() { enginePlayer()->nextStep(); }
void ZQAVEnginePlayerPort::seekToTime(const media::Time& time) { enginePlayer()->seekToTime(time); }
void ZQAVEnginePlayerPort::setVolume(double volume) { enginePlayer()->setVolume(volume); }
void ZQAVEnginePlayerPort::endPreView() { enginePlayer()->endPreView(); }

void ZQAVEnginePlayerPort::pauseCurrentAndSeekToZero() {
    if (const auto player = enginePlayer()->currentPlayer()) {
        // Paused first, so that playback does not run on from zero after the seek.
        player->pause();
        player->seekToTime(media::Time::zero());
    }
}

void ZQAVEnginePlayerPort::observePosition(std::function<void(double)> block) {
    // Read once, so that the observed player and the token kept for it belong to the same engine
    // player.
    const auto engine = enginePlayer();
    const auto player = engine->currentPlayer();
    // Without a current player the block is dropped and no position is ever reported.
    if (!player) return;
    // The observer owns the block and calls it about every 1/8 s of play time.
    auto token = player->addPeriodicTimeObserverForInterval(
        media::Time::make(1, 8), [block = std::move(block)](const media::Time& time) { block(secondsOf(time)); });
    engine->addTimeObserver(token);
}
