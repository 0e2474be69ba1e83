// LibraryCoverPath — the one check every user of a cover path read from the library database goes through.
// A row's "coverpath" is only text in a file the user can edit: it is used, or its file deleted, only when
// the path, resolved (symbolic links and "..") lies inside the cover folder; anything else counts as no
// cover. Stateless; any thread.
#pragma once

#include <QString>

namespace LibraryCoverPath {

// The resolved path when it names something inside the cover folder; empty otherwise.
QString checked(const QString& coverPath);
// The same against a cover folder given by the caller (a thread that must not ask for folders).
QString checked(const QString& coverPath, const QString& coverFolder);
// Removes the cover file when the path passes the check; answers whether a file was removed.
bool remove(const QString& coverPath);

}  // namespace LibraryCoverPath
