// core::FileReplacement — how a file written under a temporary name beside its target gets the mode a
// user expects once it takes the target's place: a new file follows the user's file-creation mask (0644
// for the usual mask of 022), and a file that replaces another keeps the permission bits (rwx for owner,
// group and others) of the one it replaces; set-user-ID, set-group-ID and sticky bits are never lent.
// A temporary file made the usual way (QTemporaryFile, mkstemp) is private to its owner (0600), and a
// rename carries that mode along; these calls make and move such files without that surprise.
//
// Stateless; any thread.
//
//   auto made = core::FileReplacement::createUnique(folder + "/.film.export-XXXXXX.mp4");
//   ... write made.path ...;   core::FileReplacement::replace(made.path, folder + "/film.mp4");
#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace core {

class FileReplacement {
  public:
    static const QString kErrorDomain;  // "core.fileReplacement"

    struct Created {
        QString path;  // empty when `error` is set
        Error error;
    };
    // Creates a new, empty file from `pattern`, whose last run of "XXXXXX" is replaced by characters that
    // make the name unique in its folder, with the mode a new file of the user's gets (0666 less the
    // file-creation mask). Never opens or replaces an existing file.
    static Created createUnique(const QString& pattern);

    // Moves `from` onto `to` in one step (same file system), replacing what is at `to`. When `to` held a
    // file, the moved file takes that file's permission bits first; otherwise it keeps its own.
    static Error replace(const QString& from, const QString& to);

    // The permission bits a file newly made by this user gets: 0666 less the file-creation mask.
    static unsigned newFileMode();
};

}  // namespace core
