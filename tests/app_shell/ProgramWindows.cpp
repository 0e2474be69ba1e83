#include "tests/app_shell/ProgramWindows.h"

#include "tests/support/TestSupport.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace programwindows {

namespace {

// The screen's root window, as xdotool names windows.
QByteArray rootWindowId() {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {"-root", "-int"});
    if (!info.waitForFinished(10000)) return {};
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("Window id: (\\d+)"))
                                           .match(QString::fromLatin1(info.readAllStandardOutput()));
    return id.hasMatch() ? id.captured(1).toLatin1() : QByteArray();
}

}  // namespace

QList<XWindow> visibleWindowsOf(qint64 pid) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", ""});
    if (!search.waitForFinished(10000)) return {};
    // The search also answers the root window, which is nobody's.
    const QByteArray root = rootWindowId();
    QList<XWindow> windows;
    for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
        if (id.trimmed().isEmpty() || id.trimmed() == root) continue;
        // A window may go between the search and this question (a menu that closes): it is left out.
        QProcess question;
        question.start(QStringLiteral("xdotool"),
                       {"getwindowgeometry", "--shell", QString::fromLatin1(id.trimmed())});
        if (!question.waitForFinished(10000) || question.exitCode() != 0) continue;
        QMap<QString, int> geometry;
        for (const QByteArray& line : question.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() == 2) geometry[QString::fromLatin1(pair[0])] = pair[1].toInt();
        }
        const QRect frame(geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"]);
        // Qt's own helper windows are a pixel or so in size.
        if (frame.width() >= 8 && frame.height() >= 8)
            windows << XWindow{QString::fromLatin1(id.trimmed()), frame};
    }
    std::sort(windows.begin(), windows.end(), [](const XWindow& a, const XWindow& b) {
        return a.frame.width() * a.frame.height() > b.frame.width() * b.frame.height();
    });
    return windows;
}

XWindow waitForWindowOfSize(QProcess& process, const QSize& size) {
    XWindow found;
    testsupport::waitUntil(
        [&] {
            for (const XWindow& window : visibleWindowsOf(process.processId()))
                if (window.frame.size() == size) found = window;
            return !found.id.isEmpty() || process.state() != QProcess::Running;
        },
        30000);
    return found;
}

}  // namespace programwindows
