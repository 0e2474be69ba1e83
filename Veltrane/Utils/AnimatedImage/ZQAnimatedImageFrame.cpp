/*
 * Holds one frame's picture and delay behind a single mutex, so each accessor sees a whole value.
 * Delay and picture are locked separately: reading both is two steps, and a setter may run in
 * between.
 */
#include "Veltrane/Utils/AnimatedImage/ZQAnimatedImageFrame.h"

std::shared_ptr<ZQAnimatedImageFrame> ZQAnimatedImageFrame::create() {
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<ZQAnimatedImageFrame>(new ZQAnimatedImageFrame());
}

std::shared_ptr<ZQAnimatedImageFrame> ZQAnimatedImageFrame::create(double delayTime,
                                                                   const QImage& sourceImage) {
    auto frame = create();
    // Written without the lock, since no other thread can hold the new frame yet.
    frame->delayTime_ = delayTime;
    frame->sourceImage_ = sourceImage;
    return frame;
}

double ZQAnimatedImageFrame::delayTime() const {
    std::lock_guard lock(mutex_);
    return delayTime_;
}

void ZQAnimatedImageFrame::setDelayTime(double seconds) {
    std::lock_guard lock(mutex_);
    delayTime_ = seconds;
}

QImage ZQAnimatedImageFrame::sourceImage() const {
    // Copying a QImage shares its pixels, so the lock is held only briefly.
    std::lock_guard lock(mutex_);
    return sourceImage_;
}

void ZQAnimatedImageFrame::setSourceImage(const QImage& image) {
    std::lock_guard lock(mutex_);
    sourceImage_ = image;
}
