// CommLog — the utilities framework's own log: one UTF-8 line per call, "yyyy/MM/dd HH:mm:ss : LEVEL : text",
// appended to LogFile(). The application keeps the engine's logs in the same folder. Any thread may call.
#pragma once

#include <QString>

class CommLog {
public:
    // <application support>/ZQCommonUtils/Logs/ZQCommonUtils.log; its folder is made when missing.
    static QString LogFile();
    // Writes one informational line; answers whether it reached the file.
    static bool I(const QString& text);
    static bool W(const QString& text);
    static bool E(const QString& text);
};
