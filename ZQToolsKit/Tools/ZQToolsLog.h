// The kit log: lines "[yyyy-MM-dd HH:mm:ss] text" written to the system log and appended to the kit's own
// log file in the user's cache folder, once ZQToolsLogSetup has named it (nothing in the program does, so
// by default lines reach the system log only). A format never comes from user text: ZQToolsLog takes the
// finished text, ZQToolsLogFormat fills each "%@" of a fixed format with the next argument in one pass
// (an argument holding "%@" stays as it is). Any thread; lines of two threads may interleave in the file.
#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QStringList>

// "<cache folder>/<name with its extension replaced by log>".
QString ZQToolsLogPathForName(const QString& name);
// Names the log file: empties a file above 1 MiB, creates a missing one, remembers the path.
void ZQToolsLogSetup(const QString& name);
// The current log file; empty until set up.
QString ZQToolsLogPath();
// Appends a separator line with the localized date to the log file (not to the system log).
void ZQToolsLogSeparator();
void ZQToolsLog(const QString& text);
void ZQToolsLogFormat(const char* format, const QStringList& arguments);
// "*NSException*\n <name> -> <reason>".
void ZQToolsLogException(const QString& name, const QString& reason);
// The error block: domain, code, user information, description and reason.
void ZQToolsLogError(const core::Error& error);

// The size above which ZQToolsLogSetup starts the file again.
inline constexpr qint64 kZQToolsLogSizeLimit = 1048576;
