// core::FileReplacement — the life of a file written under a temporary name beside its target: made,
// held while it is written, moved into place, and cleared away when a run that wrote one died before it
// could. Once in place the file has the mode a user expects: a new file follows the user's file-creation
// mask (0644 for the usual mask of 022), and a file that replaces another keeps the permission bits (rwx
// for owner, group and others) of the one it replaces; set-user-ID, set-group-ID and sticky bits are never
// lent. A temporary file made the usual way (QTemporaryFile, mkstemp) is private to its owner (0600), and a
// rename carries that mode along; these calls make and move such files without that surprise.
//
// A file made by createUnique is held by an exclusive advisory lock (flock) for as long as its Hold lives.
// A lock ends with its process, however the process ends, so a temporary file nobody holds was left by a
// writer that is gone; removeAbandoned clears those away, and never a file a writer holds, in this process
// or any other.
//
// Stateless but for the set of this process's holds; any thread.
//
//   auto made = core::FileReplacement::createUnique(folder + "/.film.export-XXXXXX.mp4");
//   ... write made.path ...;   core::FileReplacement::replace(made.path, folder + "/film.mp4");
//   made.hold.release();
#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QStringList>

class QRegularExpression;

namespace core {

class FileReplacement {
  public:
    static const QString kErrorDomain;  // "core.fileReplacement"

    // The lock on a file made by createUnique, kept until release() or the end of the Hold (or of the
    // process). Move-only.
    class Hold {
      public:
        Hold() = default;
        ~Hold() { release(); }
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        bool isHeld() const { return fd_ >= 0; }
        // Ends the lock: from now on removeAbandoned may take the file if it is still there.
        void release();

      private:
        friend class FileReplacement;
        explicit Hold(int fd) : fd_(fd) {}
        int fd_ = -1;
    };

    struct Created {
        QString path;  // empty when `error` is set
        Error error;
        Hold hold;  // the file's lock; held when `path` is set
    };
    // Creates a new, empty file from `pattern`, whose last run of "XXXXXX" is replaced by letters and
    // digits that make the name unique in its folder, with the mode a new file of the user's gets (0666
    // less the file-creation mask), and holds it. Never opens or replaces an existing file.
    static Created createUnique(const QString& pattern);

    // Removes the files in `folder` that a writer now gone left behind: those whose whole name matches
    // `name`, that are plain files of this user with one link (never a folder, a link or another user's
    // file), and that nobody holds. Answers the paths removed.
    static QStringList removeAbandoned(const QString& folder, const QRegularExpression& name);

    // Moves `from` onto `to` in one step (same file system), replacing what is at `to`. When `to` held a
    // file, the moved file takes that file's permission bits first; otherwise it keeps its own.
    static Error replace(const QString& from, const QString& to);

    // The permission bits a file newly made by this user gets: 0666 less the file-creation mask.
    static unsigned newFileMode();
};

}  // namespace core
