#include "platform/media/TimeObserver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace media {

namespace {
// The playhead is measured in microseconds and ticks come a few of them early: a boundary within this
// distance counts as reached.
constexpr double kFireTolerance = 1e-5;
}  // namespace

int64_t PeriodicTimeObservers::indexAt(double seconds, double interval) {
    return int64_t(std::floor((seconds + kFireTolerance) / interval));
}

TimeObserver PeriodicTimeObservers::add(const Time& interval, Block block) {
    if (!interval.isNumeric() || interval <= Time::zero() || !block) return nullptr;
    // Ids are unique in the process, so a stale token never names an observer of a later list that
    // happens to live at the same address.
    static std::atomic<uint64_t> nextId{1};
    auto token = std::make_shared<const TimeObserverToken>(this, nextId++);
    entries_.push_back(Entry{token, interval.seconds(), std::make_shared<Block>(std::move(block)),
                             std::numeric_limits<int64_t>::min()});
    return token;
}

bool PeriodicTimeObservers::remove(const TimeObserver& token) {
    if (!token || token->owner() != this) return false;
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

void PeriodicTimeObservers::clear() {
    entries_.clear();
}

void PeriodicTimeObservers::call(const std::vector<std::pair<TimeObserver, std::shared_ptr<Block>>>& due,
                                 const Time& time) {
    for (const auto& [token, block] : due) {
        // A block may have removed another observer (or itself) meanwhile.
        const bool present =
            std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
        if (present) (*block)(time);
    }
}

void PeriodicTimeObservers::playheadMoved(const Time& time) {
    const double seconds = time.seconds();
    std::vector<std::pair<TimeObserver, std::shared_ptr<Block>>> due;
    for (Entry& e : entries_) {
        const int64_t index = indexAt(seconds, e.interval);
        if (e.lastIndex == std::numeric_limits<int64_t>::min()) {
            e.lastIndex = index;  // first sight of the playhead: start counting from here
        } else if (index > e.lastIndex) {
            e.lastIndex = index;
            due.emplace_back(e.token, e.block);
        } else if (index < e.lastIndex) {
            e.lastIndex = index;
        }
    }
    call(due, time);
}

void PeriodicTimeObservers::timeJumped(const Time& time) {
    const double seconds = time.seconds();
    std::vector<std::pair<TimeObserver, std::shared_ptr<Block>>> due;
    for (Entry& e : entries_) {
        e.lastIndex = indexAt(seconds, e.interval);
        due.emplace_back(e.token, e.block);
    }
    call(due, time);
}

double PeriodicTimeObservers::nextBoundaryAfter(double seconds) const {
    double next = std::numeric_limits<double>::infinity();
    for (const Entry& e : entries_)
        next = std::min(next, double(indexAt(seconds, e.interval) + 1) * e.interval);
    return next;
}

}  // namespace media
