// Helpers of the reverse cases: a reverse run on the calling thread with its reports collected.
#pragma once

#include "TestSupport.h"

#include "Veltrane/Export/ZQAssetExport.h"

#include <utility>
#include <vector>

namespace exporttest {

struct ReverseReports {
    std::vector<float> progress;
    std::vector<std::pair<bool, core::Error>> endings;
};

// Runs a reverse on the calling (main) thread and waits for its final report: success, an error, or a
// progress of 1 (the routine's progress reports stay below 1). With `cancelAt`, cancels at that report.
inline ReverseReports reverse(const QString& source, const media::TimeRange& range, const QString& out,
                              int cancelAt = -1,
                              size_t frameBudgetBytes = ZQAssetExport::kReverseFrameBudgetBytes) {
    ReverseReports reports;
    ZQAssetExport::reverseVideo(
        QUrl::fromLocalFile(source), range, out,
        [&](bool success, const core::Error& error, float progress) {
            if (success || !error.isNull() || progress >= 1.0f) {
                reports.endings.emplace_back(success, error);
                return;
            }
            reports.progress.push_back(progress);
            if (int(reports.progress.size()) == cancelAt) ZQAssetExport::cancelVideoReverse();
        },
        frameBudgetBytes);
    testsupport::waitUntil([&] { return !reports.endings.empty(); }, 60000);
    testsupport::waitUntil([] { return false; }, 200);  // a second final report would arrive now
    return reports;
}

inline media::TimeRange seconds(double start, double duration) {
    return media::TimeRange::make(media::Time::makeWithSeconds(start),
                                  media::Time::makeWithSeconds(duration));
}

// The whole of a file: from 0 over its duration.
inline media::TimeRange wholeOf(const QString& path) {
    return media::TimeRange::make(media::Time::zero(), media::Asset::forUrl(path)->duration());
}

}  // namespace exporttest
