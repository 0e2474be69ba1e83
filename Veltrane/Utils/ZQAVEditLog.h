// ZQAVEditLog — the engine's two plain-text logs (the edit log and the OpenGL log). The program sets
// their paths; any engine part appends one line per call:
//   "yyyy/MM/dd HH:mm:ss : INFO : message\n"   (levels "INFO", "WARN", "ERRO")
// Each call opens the file, appends the line with one write and closes it; nothing is buffered, nothing
// rotates. Failures are silent by design: logging never disturbs the caller. Callable from any thread.
#pragma once

#include <QString>

class ZQAVEditLog {
public:
    // An empty path turns that log off; otherwise a missing file is created empty.
    static void setEditLogPath(const QString& path);
    static void setOpenGLLogPath(const QString& path);
    static QString editLogPath();
    static QString openGLPath();

    static void EditLogI(const QString& message);
    static void EditLogW(const QString& message);
    static void EditLogE(const QString& message);
    static void OpenGLLogI(const QString& message);
    static void OpenGLLogW(const QString& message);
    static void OpenGLLogE(const QString& message);

    // Level 0 "INFO", 1 "WARN", 2 "ERRO", anything else "INFO".
    static void LogWithLevelContentLogPath(int level, const QString& message, const QString& path);
    static QString formatLine(int level, const QString& message);
};
