/*
 * Follows the preview player and feeds decoded frames of one clip to a callback. The working data
 * sits in a shared State that the mirror owns, while the player's observer and the decode
 * callbacks hold it weakly, so a call that comes after the mirror's end finds nothing to work on.
 * Observer ticks and direct calls of tick() take the same path through request.
 */
#include "app/editing/ClipMirror.h"

#include "app/editing/ClipPictureGeometry.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/Player.h"

struct ClipMirror::State {
    std::weak_ptr<ZQAVVideoItem> clip;
    Show show;
    QSize maximumSize;
    std::unique_ptr<media::ImageGenerator> generator;
    bool observing = false;
};

// Sets up as much as it can: without a clip or asset there is no generator and request returns at
// once; without a current player there is no observer, yet tick() still decodes.
ClipMirror::ClipMirror(const std::shared_ptr<ZQAVVideoItem>& clip, Show show) : state_(std::make_shared<State>()) {
    state_->clip = clip;
    state_->show = std::move(show);
    if (!clip || !clip->asset()) return;
    state_->generator = std::make_unique<media::ImageGenerator>(clip->asset());

    auto player = ZQAVBuilder::sharedInstance().player();
    const auto current = player ? player->currentPlayer() : nullptr;
    if (!current) return;
    // A strong pointer here would let the player's observer keep the generator alive after the
    // mirror is gone.
    std::weak_ptr<State> weak = state_;
    const media::TimeObserver token =
        current->addPeriodicTimeObserverForInterval(media::Time::make(1, 8), [weak](const media::Time& time) {
            if (const auto state = weak.lock()) request(state, time);
        });
    player->addTimeObserver(token);
    state_->observing = token != nullptr;
}

ClipMirror::~ClipMirror() {
    // Pending frames are dropped with the generator; the observer finds the state gone.
    if (state_->generator) state_->generator->cancelAllImageGeneration();
}

void ClipMirror::setMaximumSize(const QSize& size) { state_->maximumSize = size; }

bool ClipMirror::isObserving() const { return state_->observing; }

void ClipMirror::tick(const media::Time& time) { request(state_, time); }

void ClipMirror::request(const std::shared_ptr<State>& state, const media::Time& time) {
    const auto clip = state->clip.lock();
    if (!clip || !state->generator) return;
    const media::Time source =
        ClipPictureGeometry::mirrorSourceTime(time, clip->startTime(), clip->timeRange().start, clip->speed());
    state->generator->cancelAllImageGeneration();
    std::weak_ptr<State> weak = state;
    state->generator->generateImagesAsynchronously(
        {source}, state->maximumSize, [weak](const media::ImageGenerator::Result& result) {
            const auto state = weak.lock();
            // The state is locked again because the mirror may have ended while the frame was
            // being decoded.
            if (state && !result.image.isNull() && state->show) state->show(result.image);
        });
}
