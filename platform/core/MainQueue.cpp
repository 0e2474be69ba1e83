#include "platform/core/MainQueue.h"

#include "platform/core/VirtualClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace core {
namespace {

struct Step {
    std::function<void()> run;
    QueueGuard guard;
};

// Everything the queue holds. Made once and never destroyed: worker threads may still post while the
// process exits.
struct State {
    std::mutex mutex;
    MainQueue::StepId nextId = 1;
    std::map<MainQueue::StepId, Step> immediate;                   // posting order = id order
    std::map<std::pair<double, MainQueue::StepId>, Step> delayed;  // by due time, then posting order
    std::unordered_map<MainQueue::StepId, double> dueTimes;        // id → due time of a delayed step
    VirtualClock* clock = nullptr;
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

    // Main thread only. Children of the application object, so they go with it.
    QPointer<QSocketNotifier> notifier;
    QPointer<QTimer> timer;
};

State& state() {
    static State* const s = new State;
    return *s;
}

double realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double nowLocked(const State& s) {
    return s.clock ? s.clock->now() : realNow();
}

void wake(State& s) {
    const std::uint64_t one = 1;
    while (::write(s.wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void runStep(const Step& step) {
    // Holding the guard's reference keeps a weak owner alive while its step runs.
    if (const auto keep = step.guard.lock()) step.run();
}

void ensureMainThreadParts();

// Runs the immediate steps that were waiting when the wake-up came; later ones wait for the next turn of
// the loop so that a step that keeps posting cannot starve the event loop.
void runImmediateSteps() {
    State& s = state();
    std::size_t count;
    {
        std::lock_guard lock(s.mutex);
        count = s.immediate.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        Step step;
        {
            std::lock_guard lock(s.mutex);
            if (s.immediate.empty()) break;
            auto first = s.immediate.begin();
            step = std::move(first->second);
            s.immediate.erase(first);
        }
        runStep(step);
    }
    std::lock_guard lock(s.mutex);
    if (!s.immediate.empty()) wake(s);
}

// Main thread: points the timer at the earliest delayed step (no timer under a virtual clock).
void rearmTimer() {
    State& s = state();
    if (!s.timer) return;
    int ms = -1;
    {
        std::lock_guard lock(s.mutex);
        if (!s.clock && !s.delayed.empty()) {
            const double wait = s.delayed.begin()->first.first - realNow();
            ms = static_cast<int>(std::clamp(std::ceil(wait * 1000.0), 0.0, double(INT_MAX)));
        }
    }
    if (ms < 0)
        s.timer->stop();
    else
        s.timer->start(ms);
}

// Takes the earliest delayed step due at `until` that was posted before `idLimit`.
bool takeDueStep(State& s, double until, MainQueue::StepId idLimit, Step& out, double* due = nullptr) {
    for (auto it = s.delayed.begin(); it != s.delayed.end() && it->first.first <= until; ++it) {
        if (it->first.second >= idLimit) continue;
        if (due) *due = it->first.first;
        out = std::move(it->second);
        s.dueTimes.erase(it->first.second);
        s.delayed.erase(it);
        return true;
    }
    return false;
}

void runDueRealSteps() {
    State& s = state();
    double until;
    MainQueue::StepId idLimit;
    {
        std::lock_guard lock(s.mutex);
        until = realNow();
        idLimit = s.nextId;  // steps posted while these run wait for the next timer
    }
    for (;;) {
        Step step;
        {
            std::lock_guard lock(s.mutex);
            if (s.clock || !takeDueStep(s, until, idLimit, step)) break;
        }
        runStep(step);
    }
    rearmTimer();
}

void onWake() {
    State& s = state();
    std::uint64_t count;
    while (::read(s.wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    runImmediateSteps();
    rearmTimer();
}

void ensureMainThreadParts() {
    State& s = state();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    if (!s.timer) {
        s.timer = new QTimer(app);
        s.timer->setSingleShot(true);
        s.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(s.timer, &QTimer::timeout, app, &runDueRealSteps);
        rearmTimer();
    }
    if (!s.notifier && s.wakeFd >= 0) {
        // Level-triggered: wake-ups written before this point are seen at once.
        s.notifier = new QSocketNotifier(s.wakeFd, QSocketNotifier::Read, app);
        QObject::connect(s.notifier, &QSocketNotifier::activated, app, [] { onWake(); });
    }
}

// Sets the queue up as soon as the application object exists, so that steps posted from worker threads
// before any main-thread call are still delivered.
Q_COREAPP_STARTUP_FUNCTION(ensureMainThreadParts)

}  // namespace

MainQueue::StepId MainQueue::async(std::function<void()> step, QueueGuard guard) {
    State& s = state();
    StepId id;
    {
        std::lock_guard lock(s.mutex);
        id = s.nextId++;
        s.immediate.emplace(id, Step{std::move(step), std::move(guard)});
    }
    wake(s);
    return id;
}

MainQueue::StepId MainQueue::after(double delaySeconds, std::function<void()> step, QueueGuard guard) {
    State& s = state();
    StepId id;
    {
        std::lock_guard lock(s.mutex);
        id = s.nextId++;
        const double due = nowLocked(s) + std::max(0.0, delaySeconds);
        s.delayed.emplace(std::pair(due, id), Step{std::move(step), std::move(guard)});
        s.dueTimes.emplace(id, due);
    }
    if (isMainThread()) {
        ensureMainThreadParts();
        rearmTimer();
    } else {
        wake(s);  // the main thread rearms its timer when it wakes
    }
    return id;
}

bool MainQueue::cancel(StepId id) {
    State& s = state();
    Step removed;  // destroyed after the lock is released: its captures may post or cancel
    std::lock_guard lock(s.mutex);
    if (auto it = s.immediate.find(id); it != s.immediate.end()) {
        removed = std::move(it->second);
        s.immediate.erase(it);
        return true;
    }
    if (auto it = s.dueTimes.find(id); it != s.dueTimes.end()) {
        auto node = s.delayed.find(std::pair(it->second, id));
        removed = std::move(node->second);
        s.delayed.erase(node);
        s.dueTimes.erase(it);
        return true;
    }
    return false;
}

bool MainQueue::isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

double MainQueue::now() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return nowLocked(s);
}

void MainQueue::setClock(VirtualClock* clock) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.clock == clock) return;
        const double shift = (clock ? clock->now() : realNow()) - nowLocked(s);
        std::map<std::pair<double, StepId>, Step> rebased;
        for (auto& [key, step] : s.delayed) {
            rebased.emplace(std::pair(key.first + shift, key.second), std::move(step));
            s.dueTimes[key.second] = key.first + shift;
        }
        s.delayed = std::move(rebased);
        s.clock = clock;
    }
    ensureMainThreadParts();
    rearmTimer();
}

VirtualClock* MainQueue::clock() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.clock;
}

void MainQueue::runVirtualSteps(VirtualClock& clock, double until) {
    // Virtual time is a sum of doubles (0.1 s turns, chains of 1 s steps) and drifts by an ulp or two: a
    // step due exactly at the target can land a hair past it and would wait for the next advance. A
    // nanosecond of grace keeps it in this one.
    constexpr double kGraceSeconds = 1e-9;
    State& s = state();
    for (;;) {
        Step step;
        {
            std::lock_guard lock(s.mutex);
            double due = 0;
            if (s.clock != &clock || !takeDueStep(s, until + kGraceSeconds, s.nextId, step, &due)) return;
            if (due > clock.now()) clock.now_.store(due, std::memory_order_release);
        }
        runStep(step);
    }
}

}  // namespace core
