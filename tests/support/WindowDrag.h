// A drag as a user makes it through the window system, for a widget whose drag-out runs the platform's own
// drag loop (QDrag::exec): a press and a move start the drag, and once its loop runs the pointer passes
// through a path and the button is let go at its end, each delivered to the window as the window system
// delivers it. For the desktop suites (xcb), on the main thread; the suite links Qt6::Test.
//
// The X platform keeps each drag object until the drop's answer has come back through the server, so an
// earlier drag's object may still be there when the next drag starts (on a busy machine it sometimes is).
// Acting on that one let the button go before the new drag's loop began, and the loop then waited for ever.
// So only a drag object that was not there before the press, seen from inside a loop begun since, is this
// drag's: its object is made just before its loop starts. A drag whose loop still runs long after the press
// (nothing it saw let the button go) is ended with Escape, then with a release, and the case fails saying
// so; only when neither ends it does the process stop with a message, rather than wait for ever.
#pragma once

#include <QDrag>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace windowdrag {

// A point of the path: where the pointer goes (a point of the window, asked for when the pointer goes
// there, since what lies under it may change meanwhile) and what to do once it is there, inside the drag.
struct Stop {
    std::function<QPoint()> at;
    std::function<void()> during;
};

// How long a drag's loop may run before it counts as stuck: far more than any path takes on a busy machine.
inline constexpr int kStuckAfterMs = 30000;
// How long each way of ending a stuck loop is given before the next.
inline constexpr int kEndingTakesMs = 5000;

// Presses at `from` (a point of `window`) and moves on, so that the widget there starts its drag, whose
// object has `source` as its parent. Inside the drag's loop, `started` sees the drag object, the pointer
// passes through `path` and the button is let go at its last point. Fails the case, and leaves the button
// up, when no drag starts or its loop had to be ended.
inline void dragThroughWindow(QWindow* window, QObject* source, QPoint from, const QList<Stop>& path,
                              const std::function<void(QDrag*)>& started = {}) {
    ASSERT_TRUE(window && source);
    ASSERT_FALSE(path.isEmpty());
    QList<QPointer<QDrag>> earlier;
    for (QDrag* drag : source->findChildren<QDrag*>()) earlier.append(drag);
    auto isEarlier = [&earlier](QDrag* drag) {
        return std::any_of(earlier.begin(), earlier.end(),
                           [drag](const QPointer<QDrag>& e) { return e == drag; });
    };
    QThread* const thread = QThread::currentThread();
    const int outside = thread->loopLevel();
    auto insideALoopBegunSince = [&] { return thread->loopLevel() > outside; };

    bool seen = false;    // this drag's object was seen inside its loop
    bool walked = false;  // the pointer went through the path and the button was let go at its end
    bool buttonDown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (seen || !insideALoopBegunSince()) return;
        QDrag* drag = nullptr;
        for (QDrag* candidate : source->findChildren<QDrag*>())
            if (!isEarlier(candidate)) drag = candidate;
        if (!drag) return;
        poll.stop();
        seen = true;
        if (started) started(drag);
        for (const Stop& stop : path) {
            const QPoint at = stop.at();
            // Two steps to each point, as a pointer passes on its way.
            QTest::mouseMove(window, at - QPoint(3, 0));
            QTest::mouseMove(window, at);
            if (stop.during) stop.during();
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, path.last().at());
        buttonDown = false;
        walked = true;
    });

    int endings = 0;  // the ways tried so far to end a stuck loop
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [&] {
        // Fired outside any loop begun since the press (a slow step before the drag): not stuck.
        if (!insideALoopBegunSince()) {
            watchdog.start(kEndingTakesMs);
            return;
        }
        ++endings;
        if (endings == 1) {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (endings == 2) {
            QTest::mouseRelease(window, Qt::LeftButton, {}, from);
            buttonDown = false;
        } else {
            std::fprintf(stderr,
                         "The drag's loop still runs %d s after the press, after Escape and a release; "
                         "stopping rather than waiting for ever.\n",
                         (kStuckAfterMs + 2 * kEndingTakesMs) / 1000);
            std::fflush(stderr);
            std::abort();
        }
        watchdog.start(kEndingTakesMs);
    });

    poll.start();
    watchdog.start(kStuckAfterMs);
    QTest::mouseMove(window, from);
    buttonDown = true;
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, from + QPoint(10, 10));  // the drag starts, and its loop runs, in here
    poll.stop();
    watchdog.stop();
    if (buttonDown) QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(10, 10));
    if (endings > 0) {
        ADD_FAILURE() << "the drag's loop still ran " << kStuckAfterMs / 1000 << " s after the press"
                      << (!seen     ? " (no drag object new since the press was seen in it)"
                          : !walked ? " (it was stuck on the pointer's way through the path)"
                                    : " (the path was walked, but the loop never saw the button let go)")
                      << "; ended with " << (endings == 1 ? "Escape" : "Escape and a release");
    } else if (!walked) {
        ADD_FAILURE() << "the press and the move started no drag";
    }
}

}  // namespace windowdrag
