// The top-level windows a program shows on the test display, as the X server has them (read with xdotool
// and xwininfo): for the cases that run the real program and drive it with the X pointer and keyboard.
// Main thread of the test.
#pragma once

#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

namespace programwindows {

// A top-level window of the program: its X id as xdotool writes it (a decimal number), and its frame.
struct XWindow {
    QString id;
    QRect frame;
};

// The visible windows of the process, largest first; the root window and Qt's helper windows of a pixel
// or so are left out, and so is a window that goes while it is read.
QList<XWindow> visibleWindowsOf(qint64 pid);

// Waits until the process shows a window of `size`; answers it (with an empty id when none came within
// 30 s, or the process ended).
XWindow waitForWindowOfSize(QProcess& process, const QSize& size);

}  // namespace programwindows
