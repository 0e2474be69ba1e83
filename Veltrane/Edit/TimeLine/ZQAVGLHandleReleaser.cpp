/*
 * Holds one releaser for the process behind a mutex and passes given-up GPU handles to it, or logs
 * a warning when none is installed.
 */
#include "Veltrane/Edit/TimeLine/ZQAVGLHandleReleaser.h"

#include "Veltrane/Utils/ZQAVEditLog.h"

#include <mutex>

namespace {

std::mutex releaserMutex;
// Callers must hold releaserMutex, since this returns a reference to the shared slot itself.
std::shared_ptr<ZQAVGLHandleReleaser>& installed() {
    static std::shared_ptr<ZQAVGLHandleReleaser> value;
    return value;
}

}  // namespace

std::shared_ptr<ZQAVGLHandleReleaser> ZQAVGLHandleReleaser::shared() {
    std::lock_guard lock(releaserMutex);
    return installed();
}

void ZQAVGLHandleReleaser::setShared(std::shared_ptr<ZQAVGLHandleReleaser> releaser) {
    std::lock_guard lock(releaserMutex);
    installed() = std::move(releaser);
}

void ZQAVGLHandleReleaser::giveUpTransition(ZQOpenglHandle handle) {
    if (!handle) return;
    // The local shared pointer keeps the releaser alive through the call even if setShared
    // replaces it meanwhile, and the mutex is already free.
    if (auto releaser = shared()) {
        releaser->releaseTransition(handle);
        return;
    }
    ZQAVEditLog::EditLogW(
        QStringLiteral("no GPU handle releaser: transition handle left to the effects engine"));
}

void ZQAVGLHandleReleaser::giveUpFilter(ZQOpenglHandle handle) {
    if (!handle) return;
    if (auto releaser = shared()) {
        releaser->releaseFilter(handle);
        return;
    }
    ZQAVEditLog::EditLogW(QStringLiteral("no GPU handle releaser: filter handle left to the effects engine"));
}
