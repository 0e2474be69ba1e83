/*
 * Keeps one composition instruction in a process-wide object and works out its end time from the
 * instruction's range on each call, caching nothing.
 */
#include "Veltrane/Play/ZQAVPlayManager.h"

ZQAVPlayManager& ZQAVPlayManager::manager() {
    static ZQAVPlayManager* instance = new ZQAVPlayManager();  // never destroyed; thread-safe first call
    return *instance;
}

media::Time ZQAVPlayManager::currentPartTime() const {
    if (!currentInstruction_) return media::Time::zero();
    const media::TimeRange range = currentInstruction_->timeRange();
    const media::Time end = range.end();
    return end.isValid() ? end : media::Time::zero();
}
