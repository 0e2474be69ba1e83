// Input through the X server itself, as a user's: keys on the X keyboard and clicks of the X pointer (XTEST,
// by the xdotool program). Keys go to the window that has the X server's keyboard focus, whatever Qt thinks;
// so a test that types here proves the window has the keyboard. For the desktop suites, on the main thread.
#pragma once

#include "tests/support/TestSupport.h"

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace xinput {

// Runs xdotool with `arguments`; a failure to run or a failing exit is a test failure.
inline void xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(tool.waitForFinished(5000)) << "xdotool did not run";
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// Keys on the X keyboard, in xdotool's names ("Escape", "ctrl+q").
inline void xKey(const char* keys) {
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}));
}

// Text typed on the X keyboard, key by key.
inline void xType(const QString& text) {
    ASSERT_NO_FATAL_FAILURE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}));
}

// A real click of the X pointer at a point of the screen.
inline void xClickAt(QPoint at) {
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                     QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
}

// A real click of the X pointer on the widget's centre.
inline void xClickOn(QWidget* widget) {
    ASSERT_TRUE(widget);
    ASSERT_NO_FATAL_FAILURE(xClickAt(widget->mapToGlobal(widget->rect().center())));
}

// The name of the window with the X server's keyboard focus; empty when none has it.
inline QString focusedWindowName() {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0) return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Whether the X server's keyboard focus comes to the window within a few seconds.
inline bool hasXFocus(QWidget* window) {
    return testsupport::waitUntil([window] {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        if (!tool.waitForFinished(5000)) return false;
        return tool.readAllStandardOutput().trimmed().toULongLong() == quint64(window->winId());
    });
}

}  // namespace xinput
