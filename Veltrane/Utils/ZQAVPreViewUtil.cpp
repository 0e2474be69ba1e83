/*
 * Holds the state of one preview behind a single mutex. Getters and setters copy values under the
 * lock, while reading a file, decoding it and handing over a replaced GPU handle happen outside
 * it, so a frame being drawn is not held up by them. The kind has to be set before a handle is
 * stored, because setGlTransition notes from it how that handle is to be released later.
 */
#include "Veltrane/Utils/ZQAVPreViewUtil.h"

#include "Veltrane/Utils/AnimatedImage/ZQAVAnimatedImageUtil.h"
#include "Veltrane/Utils/Helper/ZQGLDeferredReleaser.h"

#include <QFile>

ZQAVPreViewUtil& ZQAVPreViewUtil::instance() {
    // Never destroyed: the preview compositor may still ask for a frame while the process ends.
    static ZQAVPreViewUtil* const record = new ZQAVPreViewUtil();
    return *record;
}

void ZQAVPreViewUtil::setupGIFPreViewWithPath(const QString& path) {
    ZQAnimatedImageFrameList frames;
    double total = 0.0;
    {
        // The kind is set before the file is opened, so it reads GIF even when the file cannot be
        // read.
        std::lock_guard lock(mutex_);
        preViewType_ = ZQAVPreViewTypeGIF;
        frames = gifFrames_;
        total = gifTotalTime_;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray data = file.readAll();
    // Decoding works on a copy of the list, so a failed decode leaves the record as it was.
    ZQAVAnimatedImageUtil::decodeWithImageData(data, frames, &total);
    // Frames and total go in under one lock, so no reader of either meets a half-written value;
    // whatever was set while decoding ran is replaced.
    std::lock_guard lock(mutex_);
    gifFrames_ = frames;
    gifTotalTime_ = total;
}

void ZQAVPreViewUtil::setupTransition() {
    setPreViewType(ZQAVPreViewTypeTransition);
}
void ZQAVPreViewUtil::setupFilter() {
    setPreViewType(ZQAVPreViewTypeFilter);
}

QImage ZQAVPreViewUtil::imageRefAtTime(double seconds) const {
    // gifFrames() answers a copy, so the lock is already free while the frame is looked up.
    const auto frame = ZQAVAnimatedImageUtil::frameAtTime(gifFrames(), seconds);
    return frame ? frame->sourceImage() : QImage();
}

void ZQAVPreViewUtil::destory() {
    std::lock_guard lock(mutex_);
    gifFrames_.clear();
}

ZQAVPreViewType ZQAVPreViewUtil::preViewType() const {
    std::lock_guard lock(mutex_);
    return preViewType_;
}
void ZQAVPreViewUtil::setPreViewType(ZQAVPreViewType type) {
    std::lock_guard lock(mutex_);
    preViewType_ = type;
}
int64_t ZQAVPreViewUtil::transitionType() const {
    std::lock_guard lock(mutex_);
    return transitionType_;
}
void ZQAVPreViewUtil::setTransitionType(int64_t type) {
    std::lock_guard lock(mutex_);
    transitionType_ = type;
}
int64_t ZQAVPreViewUtil::filterType() const {
    std::lock_guard lock(mutex_);
    return filterType_;
}
void ZQAVPreViewUtil::setFilterType(int64_t type) {
    std::lock_guard lock(mutex_);
    filterType_ = type;
}

ZQOpenglHandle ZQAVPreViewUtil::glTransition() const {
    std::lock_guard lock(mutex_);
    return glTransition_;
}

void ZQAVPreViewUtil::setGlTransition(ZQOpenglHandle handle, int64_t code) {
    // Carries the old handle out of the locked block, so that the releaser is called without
    // mutex_ held.
    ZQOpenglHandle dropped = nullptr;
    bool droppedIsFilter = false;
    {
        std::lock_guard lock(mutex_);
        // Storing the handle already held must not release it, as it stays in use; only its code
        // and kind are renewed.
        if (glTransition_ != handle) {
            dropped = glTransition_;
            // Read before the flag is overwritten below: the old handle is released by the kind it
            // was stored under, not the present one. One stored under kind 3 goes to releaseFilter
            // even if the kind is 2 by now; one stored under any other kind goes to
            // releaseTransition.
            droppedIsFilter = glTransitionIsFilter_;
        }
        glTransition_ = handle;
        // Without a handle the code is 0, whatever the caller passed.
        glTransitionCode_ = handle ? code : 0;
        glTransitionIsFilter_ = preViewType_ == ZQAVPreViewTypeFilter;
    }
    // A preview frame may be drawing with the old handle right now; the releaser waits for it.
    if (!dropped) return;
    auto releaser = ZQGLDeferredReleaser::sharedInstance();
    if (droppedIsFilter)
        releaser->releaseFilter(dropped);
    else
        releaser->releaseTransition(dropped);
}

int64_t ZQAVPreViewUtil::glTransitionCode() const {
    std::lock_guard lock(mutex_);
    return glTransitionCode_;
}

ZQAnimatedImageFrameList ZQAVPreViewUtil::gifFrames() const {
    std::lock_guard lock(mutex_);
    return gifFrames_;
}
void ZQAVPreViewUtil::setGifFrames(const ZQAnimatedImageFrameList& frames) {
    std::lock_guard lock(mutex_);
    gifFrames_ = frames;
}
double ZQAVPreViewUtil::gifTotalTime() const {
    std::lock_guard lock(mutex_);
    return gifTotalTime_;
}
void ZQAVPreViewUtil::setGifTotalTime(double seconds) {
    std::lock_guard lock(mutex_);
    gifTotalTime_ = seconds;
}

void ZQAVPreViewUtil::resetForTesting() {
    // Has to come before the lock below: setGlTransition takes mutex_ itself, and a std::mutex
    // locked twice by one thread deadlocks.
    setGlTransition(nullptr);
    std::lock_guard lock(mutex_);
    preViewType_ = ZQAVPreViewTypeNone;
    transitionType_ = 0;
    filterType_ = 0;
    gifFrames_.clear();
    gifTotalTime_ = 0.0;
}
