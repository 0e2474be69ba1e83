// AlreadyRunningNotice — what a launch tells the user when Morvella already runs on the same files and
// the document it was opened with (or the request to show the window) was not handed over, and nothing
// else is opened: because the running program does not answer (its socket is there and leaves the launch
// waiting), or because it could not be reached at all (no socket of it is there, or none is listened on). On
// a screen the user sees, a message box that waits for the user; on a platform nobody sees (offscreen,
// minimal), a desktop notification instead, so that such a launch never waits on a box. The texts come from
// the program's language files. Main thread, after the QApplication and before its loop runs (the box runs it
// until it is answered).
//
//   AlreadyRunningNotice::tell(document, AlreadyRunningNotice::Reason::unreachable);  // then the launch ends
#pragma once

#include <QString>

class AlreadyRunningNotice {
  public:
    // The message box's object name.
    static constexpr const char* kObjectName = "alreadyRunningNotice";

    // Why the running program did not take the launch's request.
    enum class Reason { notAnswering, unreachable };

    // The box's title, and its text for `document` (empty: a launch without one).
    static QString title();
    static QString text(const QString& document, Reason reason);
    // True when the platform shows windows to someone.
    static bool screenIsSeen();
    // Tells the user, and returns once the box is dismissed (or the notification is sent).
    static void tell(const QString& document, Reason reason);
};
