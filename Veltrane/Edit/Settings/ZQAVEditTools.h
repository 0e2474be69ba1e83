// ZQAVEditTools — the process-wide flag `openWorkType` that the application sets around document
// hand-overs and file panels and reads at launch. One instance, made on first use; any thread may read.
#pragma once

#include <atomic>

class ZQAVEditTools {
public:
    static ZQAVEditTools& instance();

    bool openWorkType() const { return openWorkType_.load(); }
    void setOpenWorkType(bool value) { openWorkType_.store(value); }

private:
    ZQAVEditTools() = default;
    std::atomic<bool> openWorkType_{false};
};
