/*
 * Cuts a clip in two in whole time units. plan computes both parts' ranges without touching
 * anything, and apply carries them out on the item and a copy of it. Whatever can refuse the split
 * is checked before the first change to the item.
 */
#include "app/timeline/ClipSplit.h"

#include "app/timeline/ClipFadeFit.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

#include <cmath>

namespace ClipSplit {

std::optional<Plan> plan(const media::Time& start, const media::TimeRange& timeRange, double seconds) {
    const double s = start.seconds();
    const double e = s + timeRange.duration.seconds();
    // Written as negated comparisons so that a NaN is refused too.
    if (!(s < seconds) || !(seconds < e)) return std::nullopt;
    // A clip starting at 2 s and lasting 4 s, cut at 3.5 s, gives 900 units for the first part and
    // 1500 for the rest. A cut less than one unit after the start truncates to 0 and is refused
    // below.
    const auto firstUnits = static_cast<int64_t>(std::trunc((seconds - s) * media::kDefaultTimescale));
    if (firstUnits <= 0) return std::nullopt;
    const media::Time firstDuration = media::Time::make(firstUnits, media::kDefaultTimescale);
    const media::Time restDuration = timeRange.duration - firstDuration;
    if (restDuration <= media::Time::zero()) return std::nullopt;

    Plan result;
    result.firstRange = media::TimeRange::make(timeRange.start, firstDuration);
    result.secondStart = start + firstDuration;
    result.secondRange = media::TimeRange::make(timeRange.start + firstDuration, restDuration);
    return result;
}

std::shared_ptr<ZQAVBaseItem> apply(ZQTrackModel& track, const std::shared_ptr<ZQAVBaseItem>& item,
                                    double seconds) {
    if (!item) return nullptr;
    const qsizetype index = track.trackItems().indexOf(item);
    if (index < 0) return nullptr;
    const std::optional<Plan> parts = plan(item->startTime(), item->timeRange(), seconds);
    if (!parts) return nullptr;
    // Copied before any change, so that a class that cannot be copied leaves the clip whole; the copy's
    // own timing is set below.
    std::shared_ptr<ZQAVBaseItem> second = item->copy();
    if (!second) return nullptr;

    // The range has to be set before the fades are fitted, because the fit reads the item's
    // current duration.
    item->updateTimeRange(parts->firstRange);
    ClipFadeFit::fit(item);
    second->setStartTime(parts->secondStart);
    second->setTimeRange(parts->secondRange);
    ClipFadeFit::fit(second);
    // The second part gets its start, range and fades before the builder receives it.
    ZQAVBuilder::sharedInstance().addAsset(second);
    track.trackItems().insert(index + 1, second);
    // The transition goes on at the clip's end, now the second part's; none at the cut.
    if (const auto first = std::dynamic_pointer_cast<ZQAVMainItem>(item); first && first->transitionType() != 0)
        first->updateTransitionType(0);
    return second;
}

}  // namespace ClipSplit
