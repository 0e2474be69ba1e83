/*
 * Keeps one item's playhead and makes sound, frames and observers follow it. Play, pause, seek and
 * item changes share a pattern: stop the clock, which freezes time_, change state, ask
 * restartFrames for pictures from the new time, then start the clock again if playing. While the
 * clock runs, a tick reads the time from the audio sink, presents the frame due, tells the
 * observers and schedules the next tick. transport_ counts these changes, so that a tick can see
 * that a callback has overtaken it. frameGeneration_ ties rendered frames to the latest request; 0
 * means none are expected.
 */
#include "platform/media/Player.h"

#include "platform/core/NotificationCenter.h"
#include "platform/media/AssetError.h"
#include "platform/media/PlayerAudioFeed.h"
#include "platform/media/PlayerFrameRenderer.h"
#include "platform/media/SilentAudioSink.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media {

namespace {

// Bounds of the wait between two ticks of a playing player: often enough to follow a device clock,
// never a busy loop.
constexpr double kMinTickSeconds = 0.001;
constexpr double kMaxTickSeconds = 0.05;
// A tick is due a little before the instant it is for, so that the clock's rounding never pushes it past
// that instant; frames and observer boundaries within 10 us count as reached.
constexpr double kTickLeadSeconds = 5e-6;
constexpr double kReachedSeconds = 1e-5;

void postCompletion(std::function<void(bool)> completion, bool finished) {
    if (completion)
        core::MainQueue::async([completion = std::move(completion), finished] { completion(finished); });
}

Time clampTime(const Time& time, const Time& duration) {
    if (time < Time::zero()) return Time::zero();
    if (time > duration) return duration;
    return time;
}

}  // namespace

std::shared_ptr<Player> Player::create(const std::shared_ptr<PlayerItem>& item, AudioOutputKind audioOutput) {
    return create(item, AudioOutput::create(audioOutput));
}

std::shared_ptr<Player> Player::create(const std::shared_ptr<PlayerItem>& item,
                                       std::unique_ptr<AudioOutput> audioOutput) {
    // The constructor is private, so make_shared is no option; the shared_ptr must exist before
    // the weak references taken below and in replaceCurrentItemWithPlayerItem.
    std::shared_ptr<Player> player(new Player());
    player->audio_ = audioOutput ? std::move(audioOutput) : AudioOutput::create();
    player->feed_ = std::make_shared<PlayerAudioFeed>(player->audio_->format());
    const std::weak_ptr<Player> weak = player;
    // Runs on the render thread: only a weak reference crosses to the main thread.
    player->renderer_ = std::make_unique<PlayerFrameRenderer>([weak] {
        core::MainQueue::async([weak] {
            if (auto self = weak.lock()) self->framesRendered();
        });
    });
    if (item) player->replaceCurrentItemWithPlayerItem(item);
    return player;
}

Player::~Player() {
    cancelTick();
    // Read before the sink stops, since a running clock is derived from its count; the item keeps
    // this time and resumes from it in its next player.
    const Time last = clockTime();
    if (audio_) audio_->stop();
    renderer_.reset();  // waits for a frame being rendered
    feed_.reset();
    if (item_) {
        item_->time_ = last;
        item_->player_ = nullptr;
    }
    for (auto& completion : seekCompletions_) postCompletion(std::move(completion), false);
}

bool Player::isReady() const {
    return item_ && item_->status() == PlayerItem::Status::ReadyToPlay;
}

Player::Status Player::status() const {
    if (!item_) return Status::Unknown;
    // Converts by number, so both enums must keep the same values for the same states.
    return Status(int(item_->status()));
}

core::Error Player::error() const {
    return item_ ? item_->error() : core::Error();
}

QString Player::audioOutputKind() const {
    return audio_->kindName();
}

bool Player::replaceCurrentItemWithPlayerItem(const std::shared_ptr<PlayerItem>& item) {
    if (item && item->player_ && item->player_ != this) return false;
    if (item == item_) return true;
    ++transport_;
    stopClock();
    renderer_->stop();
    frameGeneration_ = 0;
    seekPending_ = false;
    finishSeeks(false);
    if (item_) {
        // stopClock() has already moved time_ to the present playhead, so the old item remembers
        // where it was left.
        item_->time_ = time_;
        item_->player_ = nullptr;
    }
    item_ = item;
    frameIsCurrent_ = false;
    time_ = Time::zero();
    feed_->setReader(nullptr);
    if (item_) {
        item_->player_ = this;
        item_->load();
    }
    if (!isReady()) {
        rate_ = 0;
        postTimeJump();
        return true;
    }
    time_ = clampTime(item_->time_, item_->duration());
    feed_->setReader(item_->reader());
    if (rate_ > 0) {
        restartFrames(time_, true);
        startClock();
    } else {
        // The first frame is asked for on the next turn of the main loop: a rebuild that replaces the
        // previous player meanwhile hands its decoders over to this item first.
        deferredStart_ = true;
        const std::weak_ptr<Player> weak = weak_from_this();
        core::MainQueue::async([weak] {
            auto self = weak.lock();
            // Any restartFrames() before this turn clears the flag, so a play or seek made
            // meanwhile is not restarted here.
            if (!self || !self->deferredStart_) return;
            self->restartFrames(self->time_, false);
        });
    }
    postTimeJump();
    return true;
}

// Adds the sink's progress since the anchor, scaled by the rate, to the starting time: 500,000 us
// played at rate 2 puts the playhead 1 s after time_. With an item, the result stops at its
// duration.
Time Player::clockTime() const {
    if (!running_) return time_;
    const int64_t elapsed = audio_->playedMicroseconds() - anchorMicroseconds_;
    const Time t = time_ + Time::make(std::llround(double(elapsed) * rate_), 1000000);
    return item_ ? std::min(t, item_->duration()) : t;
}

Time Player::currentTime() const {
    return clockTime();
}

int64_t Player::sampleFrameOf(const Time& time) const {
    return std::llround(time.seconds() * feed_->format().sampleRate);
}

// Needs a ready item and a rate above 0, because scheduleNextTick() divides by it. The feed is
// restarted before the sink starts reading, and the anchor is taken after that, so elapsed time
// counts from this start.
void Player::startClock() {
    running_ = true;
    feed_->restart(sampleFrameOf(time_), rate_ == 1.0 && item_->hasAudio());
    audio_->start(feed_);
    anchorMicroseconds_ = audio_->playedMicroseconds();
    scheduleNextTick(time_);
}

void Player::stopClock() {
    if (!running_) return;
    // Must precede clearing running_, after which clockTime() would return the old starting time.
    time_ = clockTime();
    running_ = false;
    audio_->stop();
    feed_->stop();
    cancelTick();
}

void Player::replaceLostAudioOutput() {
    if (!audio_->isLost()) return;
    // The lost sink's count stands where its sound stopped: the clock goes on from there.
    const bool wasRunning = running_;
    stopClock();
    audio_ = std::make_unique<SilentAudioSink>(feed_->format());
    if (wasRunning) startClock();
}

void Player::setRate(double rate) {
    if (!(rate >= 0) || !std::isfinite(rate)) return;
    if (!isReady()) {
        rate_ = 0;
        return;
    }
    if (rate == rate_) return;
    ++transport_;
    const bool wasRunning = running_;
    // The clock stops while rate_ still holds the old value: clockTime() scales all time since the
    // anchor by rate_, so changing it first would move the playhead.
    stopClock();
    rate_ = rate;
    if (rate_ > 0) {
        // Go on from the frame on screen when it is the playhead's; compose the playhead's otherwise.
        restartFrames(
            showsTime(time_) ? PlayerFrameRenderer::gridTimeAfter(time_, item_->frameDuration()) : time_,
            true);
        startClock();
    } else if (showsTime(time_)) {
        // The right picture is already up, so nothing is rendered. A seek still waiting for its
        // frame has frameIsCurrent_ cleared and takes the other branch.
        renderer_->stop();
        frameGeneration_ = 0;
    } else {
        restartFrames(time_, false);
    }
    if (wasRunning != running_) postTimeJump();
}

void Player::seekToTime(const Time& time, std::function<void(bool finished)> completion) {
    if (!time.isNumeric() || !isReady()) {
        postCompletion(std::move(completion), false);
        return;
    }
    ++transport_;
    finishSeeks(false);  // overtaken by this one
    const bool wasRunning = running_;
    stopClock();
    time_ = clampTime(time, item_->duration());
    // Marks the frame on screen as outdated, so a pause or play before the new one arrives asks
    // for it again.
    frameIsCurrent_ = false;
    seekPending_ = true;
    if (completion) seekCompletions_.push_back(std::move(completion));
    restartFrames(time_, wasRunning);
    if (wasRunning) startClock();
    if (frameGeneration_ == 0) {
        // Nothing to show (no pictures, or an empty item): the seek is done once the time is set.
        const std::weak_ptr<Player> weak = weak_from_this();
        const uint64_t transport = transport_;
        core::MainQueue::async([weak, transport] {
            auto self = weak.lock();
            if (self && self->transport_ == transport && self->seekPending_) self->completeSeek();
        });
    }
}

void Player::stepItem(PlayerItem& item, int count) {
    if (&item != item_.get() || !isReady() || count == 0) return;
    pause();
    // pause() has frozen time_, so the step starts at the exact playhead: with 1/25 s frames, a
    // count of -2 at 1 s seeks to 0.92 s.
    seekToTime(time_ + item_->frameDuration().multiply(count));
}

void Player::setVolume(double volume) {
    // std::clamp would pass NaN through to the feed; infinities are clamped.
    if (std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0, 1.0);
    feed_->setVolume(float(volume_));
}

TimeObserver Player::addPeriodicTimeObserverForInterval(const Time& interval,
                                                        std::function<void(const Time&)> block) {
    return observers_.add(interval, std::move(block));
}

bool Player::removeTimeObserver(const TimeObserver& token) {
    return observers_.remove(token);
}

void Player::setDisplaySize(const QSize& size) {
    if (size == displaySize_) return;
    displaySize_ = size;
    frameIsCurrent_ = false;
    // Only the pictures are made anew; clock and sound run on undisturbed.
    if (isReady()) restartFrames(currentTime(), running_);
}

void Player::setOverlay(std::shared_ptr<AnimationTool> overlay) {
    if (overlay == overlay_) return;
    overlay_ = std::move(overlay);
    frameIsCurrent_ = false;
    if (isReady()) restartFrames(currentTime(), running_);
}

// Asks the renderer for pictures from `first` and keeps the generation it returns, which
// presentDue() passes back when fetching them. When there is nothing to render the generation
// becomes 0, which tells seekToTime() to complete without a frame.
void Player::restartFrames(const Time& first, bool playing) {
    deferredStart_ = false;
    if (!isReady() || !item_->hasVideo() || item_->duration() <= Time::zero()) {
        renderer_->stop();
        frameGeneration_ = 0;
        return;
    }
    PlayerFrameRenderer::Plan plan;
    plan.reader = item_->reader();
    plan.duration = item_->duration();
    plan.frameDuration = item_->frameDuration();
    plan.displaySize = displaySize_;
    plan.overlay = overlay_;
    plan.first = first;
    plan.playing = playing;
    frameGeneration_ = renderer_->restart(std::move(plan));
}

// A frame covers the half-open span from its own time up to the next grid time, where the
// following frame takes over.
bool Player::showsTime(const Time& time) const {
    if (!frameIsCurrent_ || currentFrame_.isNull() || !isReady()) return false;
    return currentFrame_.time <= time &&
           time < PlayerFrameRenderer::gridTimeAfter(currentFrame_.time, item_->frameDuration());
}

void Player::scheduleTick(double delaySeconds) {
    cancelTick();
    const std::weak_ptr<Player> weak = weak_from_this();
    tickId_ = core::MainQueue::after(delaySeconds, [weak] {
        if (auto self = weak.lock()) self->tick();
    });
}

// Wakes for whichever comes first: the next frame, observer boundary or end of the item.
// Composition time is divided by the rate to get waiting time: a frame 0.04 s ahead at rate 2 is
// due in 0.02 s, less the lead. At rate 0.5 the 0.08 s is cut to 0.05 s, and that tick simply
// schedules another.
void Player::scheduleNextTick(const Time& now) {
    const double seconds = now.seconds();
    double next = PlayerFrameRenderer::gridTimeAfter(now, item_->frameDuration()).seconds();
    next = std::min(next, observers_.nextBoundaryAfter(seconds));
    next = std::min(next, item_->duration().seconds());
    scheduleTick(std::clamp((next - seconds) / rate_ - kTickLeadSeconds, kMinTickSeconds, kMaxTickSeconds));
}

void Player::cancelTick() {
    if (tickId_) core::MainQueue::cancel(tickId_);
    tickId_ = 0;
}

void Player::tick() {
    tickId_ = 0;
    if (!running_) return;
    replaceLostAudioOutput();
    const uint64_t transport = transport_;
    const Time now = clockTime();
    renderer_->setPlayhead(now.seconds());
    presentDue(now.seconds());
    // The frame handler or a seek completion may have paused, sought or replaced the item. That
    // change has set up its own clock and ticks, so this tick must not go on with a stale time.
    if (transport != transport_ || !running_) return;
    observers_.playheadMoved(now);
    if (transport != transport_ || !running_) return;
    if (now.seconds() >= item_->duration().seconds() - kReachedSeconds) {
        reachEnd();
        return;
    }
    scheduleNextTick(now);
}

void Player::framesRendered() {
    if (frameGeneration_ == 0) return;
    presentDue(running_ ? clockTime().seconds() : std::numeric_limits<double>::infinity());
}

void Player::presentDue(double seconds) {
    if (frameGeneration_ == 0) return;
    const auto rendered = renderer_->takeLatest(frameGeneration_, seconds);
    if (!rendered) return;
    if (rendered->error.isNull()) {
        present(rendered->frame);
    } else if (rendered->error.domain == QLatin1String(assetErrorDomain()) &&
               rendered->error.code == int(AssetError::Cancelled)) {
        finishSeeks(false);  // a cancelled frame is no failure of the item
        seekPending_ = false;
    } else {
        itemFailed(rendered->error);
    }
}

void Player::present(const PlayerFrame& frame) {
    currentFrame_ = frame;
    frameIsCurrent_ = true;
    if (frameHandler_) frameHandler_(frame);
    if (seekPending_) completeSeek();
}

void Player::completeSeek() {
    seekPending_ = false;
    // The list is taken out first, so a completion that seeks again adds to a fresh one instead of
    // the vector being looped over.
    auto completions = std::move(seekCompletions_);
    seekCompletions_.clear();
    const uint64_t transport = transport_;
    for (auto& completion : completions) completion(true);
    // Skipped when a completion has changed the transport, as the time just reached is then out of
    // date.
    if (transport == transport_) observers_.timeJumped(currentTime());
}

void Player::finishSeeks(bool finished) {
    auto completions = std::move(seekCompletions_);
    seekCompletions_.clear();
    for (auto& completion : completions) postCompletion(std::move(completion), finished);
}

void Player::reachEnd() {
    ++transport_;
    // Held locally, because an observer called below may replace the item and the notification
    // must name the one that ended.
    const auto item = item_;
    stopClock();
    time_ = item->duration();
    rate_ = 0;
    // The end shows the item's last picture, also when its frame came too late to be shown in time.
    if (showsTime(time_)) {
        renderer_->stop();
        frameGeneration_ = 0;
    } else {
        restartFrames(time_, false);
    }
    observers_.timeJumped(time_);
    core::NotificationCenter::defaultCenter().post(PlayerItem::didPlayToEndTimeNotification(),
                                                   QVariant::fromValue(item));
}

void Player::itemFailed(const core::Error& error) {
    // Lets the tick that presented the failed frame see the change and return.
    ++transport_;
    const auto item = item_;
    stopClock();
    rate_ = 0;
    renderer_->stop();
    frameGeneration_ = 0;
    seekPending_ = false;
    finishSeeks(false);
    item->fail(error);
    core::NotificationCenter::defaultCenter().post(PlayerItem::failedToPlayToEndTimeNotification(),
                                                   QVariant::fromValue(item),
                                                   QVariantMap{{QStringLiteral("error"), error.toString()}});
}

void Player::postTimeJump() {
    const std::weak_ptr<Player> weak = weak_from_this();
    // The time is read when the block runs, so observers hear of the playhead as it is then.
    core::MainQueue::async([weak] {
        if (auto self = weak.lock()) self->observers_.timeJumped(self->currentTime());
    });
}

}  // namespace media
