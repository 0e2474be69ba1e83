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
// or any other. Where the file system gives no locks (an NFS mount whose lock service is unreachable, some
// FUSE and network mounts), the file is written without one, and removeAbandoned, which cannot lock it
// either, leaves it.
//
// The file also bears a mark of its maker from its creation, before any byte is written, so that it keeps
// it however its writer ends: an extended attribute (kMarkAttribute), which replace takes off again.
// removeAbandoned removes only files that bear it; where the file system keeps no extended attributes the
// caller decides from the file's first bytes, or the file stays.
//
// Stateless but for the set of this process's holds and the folders already told to have no locks; any
// thread.
//
//   auto made = core::FileReplacement::createUnique(folder + "/.film.export-XXXXXX.mp4");
//   ... write made.path ...;   core::FileReplacement::replace(made.path, folder + "/film.mp4");
//   made.hold.release();
#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QRegularExpression;

namespace core {

class FileReplacement {
  public:
    static const QString kErrorDomain;  // "core.fileReplacement"
    // The extended attribute that marks a file made by createUnique until it is moved into place.
    static constexpr const char* kMarkAttribute = "user.veltrane.partial";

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

        // Whether the file is still this Hold's (locked, or open unlocked where the file system gives no
        // locks).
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
    // less the file-creation mask), marks it and holds it. Never opens or replaces an existing file. Only a
    // lock that would block means that someone else has the new file (a removeAbandoned elsewhere that saw
    // it before it was locked): another name is tried. Any other failure of the lock means that the file
    // system gives none: the file is kept unlocked, and that is logged once per folder.
    static Created createUnique(const QString& pattern);

    // Decides, from a file's first bytes (up to 64), whether a file without a mark is one's own; asked only
    // where the file system keeps no extended attributes.
    using UnmarkedCheck = std::function<bool(const QByteArray& head)>;
    // Removes the files in `folder` that a writer now gone left behind: those whose whole name matches
    // `name`, that are plain files of this user with one link (never a folder, a link or another user's
    // file), that nobody holds, that this process can lock (a file it cannot lock stays, whatever the
    // reason), and that bear the mark of createUnique; where the file system keeps no marks, those that
    // `unmarked` takes (none without it). Answers the paths removed.
    static QStringList removeAbandoned(const QString& folder, const QRegularExpression& name,
                                       const UnmarkedCheck& unmarked = {});

    // Moves `from` onto `to` in one step (same file system), replacing what is at `to`. When `to` held a
    // file, the moved file takes that file's permission bits first; otherwise it keeps its own. The mark
    // of createUnique goes first.
    static Error replace(const QString& from, const QString& to);

    // The permission bits a file newly made by this user gets: 0666 less the file-creation mask.
    static unsigned newFileMode();

    // Makes every lock, or every call on extended attributes, fail with `lockError` / `markError` (an
    // errno; 0 for the file system's own answers), as a file system without them does. For tests.
    static void setFailuresForTesting(int lockError, int markError);
    // Makes removeAbandoned act for the user of that id, as if that user ran it: only that user's files are
    // this user's (a negative id: the process's effective user again). Only root can give a file to
    // someone else; with this, a test run by anyone has another user's file before the clean-up. For tests.
    static void setUserForTesting(long long user);
};

}  // namespace core
