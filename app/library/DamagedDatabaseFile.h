// DamagedDatabaseFile — sets a damaged SQLite file aside so that a new database can start at its path and
// no byte of the old one is lost: the file is renamed beside itself to
// "<name>-damaged-<yyyyMMdd-HHmmss>[-<n>].<suffix>", and its "-wal", "-shm" and "-journal" companions go
// with it under that new name (a new database at the old path must not read the old one's log as its own).
// A rename never replaces a file: a name that is taken, by the file or by any of its companions, is passed
// over for the next. The companions move first, so that a failure halfway never leaves the old log beside
// a new database; a failure moves back what had moved. Call it while no connection has the file open.
// Stateless; any thread.
//
//   const auto kept = DamagedDatabaseFile::setAside(path, QDateTime::currentDateTime());
//   if (kept.error.isEmpty()) ... kept.keptPath holds the old bytes
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace DamagedDatabaseFile {

// The companions SQLite keeps beside a database file, by the suffix added to its path.
inline const QStringList kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                               QStringLiteral("-journal")};

// The name tried at `attempt` (1, 2, ...) for a copy of `path` set aside at `when`.
QString keptPath(const QString& path, const QDateTime& when, int attempt);

struct Result {
    QString keptPath;  // where the file now is; empty on failure
    QString error;     // why nothing was moved; empty on success
};

// Renames the file at `path` and its companions to the first free name; a file that is not there is an
// error too.
Result setAside(const QString& path, const QDateTime& when);

}  // namespace DamagedDatabaseFile
