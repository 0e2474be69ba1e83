#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"

#include <mutex>

namespace {

std::mutex providerMutex;
std::function<ZQAVBuilderNotices*()>& provider() {
    static std::function<ZQAVBuilderNotices*()> value;
    return value;
}

}  // namespace

ZQAVBuilderNotices* ZQAVBuilderNotices::shared() {
    std::function<ZQAVBuilderNotices*()> current;
    {
        std::lock_guard lock(providerMutex);
        current = provider();
    }
    // Called outside the lock: the provider may make the builder, which may install things itself.
    return current ? current() : nullptr;
}

void ZQAVBuilderNotices::setProvider(std::function<ZQAVBuilderNotices*()> newProvider) {
    std::lock_guard lock(providerMutex);
    provider() = std::move(newProvider);
}
