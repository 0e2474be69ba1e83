/*
 * Renders frames ahead on one worker thread and hands them over through a queue guarded by mutex_.
 * restart() installs a plan under a new generation, run() renders next_ with the mutex released
 * and queues the result, and takeLatest() removes what is due, which makes room and wakes the
 * worker. The generation also changes on stop(), so a frame still being rendered for an older plan
 * is discarded when the worker takes the lock again.
 */
#include "platform/media/PlayerFrameRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace media {

namespace {

// Times this close count as the same instant (the playhead is measured in microseconds, and the player's
// ticks come a few of them early).
constexpr double kTolerance = 1e-5;

// The tolerance is a fraction of a frame here, not seconds: a quotient of 2.999995 still counts as
// frame 3.
int64_t gridIndex(const Time& time, const Time& frameDuration) {
    return int64_t(std::floor(time.seconds() / frameDuration.seconds() + kTolerance));
}

Time gridTime(int64_t index, const Time& frameDuration) {
    return Time::make(frameDuration.value * index, frameDuration.timescale);
}

}  // namespace

PlayerFrameRenderer::PlayerFrameRenderer(std::function<void()> notify) : notify_(std::move(notify)) {
    thread_ = std::thread([this] { run(); });
    shutdown_ = core::WorkerShutdown::add([this] { halt(); });
}

PlayerFrameRenderer::~PlayerFrameRenderer() {
    core::WorkerShutdown::remove(shutdown_);
    halt();
}

// Reached from the destructor and from the WorkerShutdown callback, so a later call has to find
// the thread already joined and skip the join. The flag is set under the mutex so the worker
// cannot miss it between testing its condition and going to sleep; the mutex is released before
// the join because run() needs it to return.
void PlayerFrameRenderer::halt() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

int PlayerFrameRenderer::aheadFor(qsizetype frameBytes) {
    if (frameBytes <= 0) return kMinAhead;
    // A 1920x1080 frame of 4 bytes a pixel takes 8,294,400 bytes, so only 2 fit and the minimum of
    // 6 applies; 640x360 gives 18, capped at 15.
    return int(std::clamp<qsizetype>(kAheadBytes / frameBytes, kMinAhead, kAhead));
}

Time PlayerFrameRenderer::gridTimeAfter(const Time& time, const Time& frameDuration) {
    return gridTime(gridIndex(time, frameDuration) + 1, frameDuration);
}

Time PlayerFrameRenderer::gridTimeAtOrBefore(const Time& time, const Time& frameDuration) {
    return gridTime(std::max<int64_t>(0, gridIndex(time, frameDuration)), frameDuration);
}

uint64_t PlayerFrameRenderer::restart(Plan plan) {
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        // The grid functions divide by the frame duration, so an unusable one is replaced before
        // the worker can see it.
        if (!plan.frameDuration.isNumeric() || plan.frameDuration <= Time::zero())
            plan.frameDuration = Time::make(1, 30);
        plan_ = std::move(plan);
        generation = ++generation_;
        queue_.clear();
        next_.reset();
        if (plan_.reader) next_ = plan_.first;
        // An older, later playhead left here after a seek back would make run() skip the new first
        // frame as late.
        playhead_ = plan_.first.seconds();
    }
    wake_.notify_all();
    return generation;
}

// A render under way holds its own copy of the plan, so the reader and overlay released here live
// until it returns.
void PlayerFrameRenderer::stop() {
    std::lock_guard lock(mutex_);
    ++generation_;
    queue_.clear();
    next_.reset();
    plan_.reader.reset();
    plan_.overlay.reset();
}

void PlayerFrameRenderer::setPlayhead(double seconds) {
    std::lock_guard lock(mutex_);
    playhead_ = seconds;
}

std::optional<PlayerFrameRenderer::Rendered> PlayerFrameRenderer::takeLatest(uint64_t generation,
                                                                             double seconds,
                                                                             int* passedOver) {
    std::optional<Rendered> taken;
    int passed = 0;
    {
        std::lock_guard lock(mutex_);
        // This return leaves `passedOver` unwritten, so the caller has to initialise it.
        if (generation != generation_) return std::nullopt;
        // With frames at 0.00, 0.04 and 0.08 s and `seconds` at 0.05, the one at 0.04 is returned
        // and one is passed over. An error at the front is taken whatever its time.
        while (!queue_.empty() && (!queue_.front().error.isNull() ||
                                   queue_.front().frame.time.seconds() <= seconds + kTolerance)) {
            if (taken) ++passed;
            taken = std::move(queue_.front());
            queue_.pop_front();
            if (!taken->error.isNull()) break;  // an error ends the line; the player reports it
        }
    }
    if (taken) wake_.notify_all();  // room to render further ahead
    if (passedOver) *passedOver = passed;
    return taken;
}

// Call with mutex_ held. The playhead plays no part here, which is why setPlayhead() need not wake
// the worker.
bool PlayerFrameRenderer::hasWork() const {
    if (!plan_.reader || !next_) return false;
    return int(queue_.size()) < (plan_.playing ? ahead_ : 1);
}

void PlayerFrameRenderer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || hasWork(); });
        if (stopping_) return;
        const Plan plan = plan_;
        const uint64_t generation = generation_;
        Time time = *next_;
        // A frame whose showing time has already passed is late: go on with the one of the playhead.
        if (plan.playing && time.seconds() + plan.frameDuration.seconds() <= playhead_ + kTolerance) {
            const Time current =
                gridTimeAtOrBefore(Time::makeWithSeconds(playhead_, 1000000), plan.frameDuration);
            if (current > time) time = current;
        }
        lock.unlock();
        Rendered rendered = render(plan, time);
        rendered.generation = generation;
        lock.lock();
        if (generation != generation_) continue;
        const bool failed = !rendered.error.isNull();
        if (!failed) ahead_ = aheadFor(rendered.frame.image.sizeInBytes());
        queue_.push_back(std::move(rendered));
        next_.reset();
        // When paused, after an error or at the end, next_ stays empty and the worker sleeps until
        // the next restart.
        if (plan.playing && !failed) {
            const Time after = gridTimeAfter(time, plan.frameDuration);
            if (after < plan.duration) next_ = after;
        }
        // The callback runs unlocked so that it may call takeLatest() or restart() without
        // deadlock.
        lock.unlock();
        if (notify_) notify_();
        lock.lock();
    }
}

PlayerFrameRenderer::Rendered PlayerFrameRenderer::render(const Plan& plan, const Time& time) {
    // The end of the item shows its last instant.
    Time at = time;
    // Only the instant that is rendered moves, to one microsecond before the end; the frame still
    // carries the time that was asked for.
    if (plan.duration > Time::zero() && at >= plan.duration) at = plan.duration - Time::make(1, 1000000);
    if (at < Time::zero()) at = Time::zero();

    FrameSource::Picture picture = plan.reader->frameAtTime(at);
    if (!picture.error.isNull()) return {PlayerFrame{QImage(), time, QRectF()}, picture.error, 0};
    QImage image = std::move(picture.image);
    if (plan.overlay) plan.overlay->renderOverFrame(image, at);

    if (plan.displaySize.isEmpty() || plan.displaySize == image.size())
        return {PlayerFrame{image, time, QRectF(QPointF(0, 0), QSizeF(image.size()))}, core::Error(), 0};

    const QRectF rect = fitResizeAspect(QSizeF(image.size()), QSizeF(plan.displaySize));
    QImage fitted(plan.displaySize, QImage::Format_ARGB32_Premultiplied);
    fitted.fill(Qt::black);
    {
        QPainter painter(&fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, image);
    }
    return {PlayerFrame{fitted, time, rect}, core::Error(), 0};
}

}  // namespace media
