// core::ExportTemporaryFiles — the names of the files an export writes before it moves them into place,
// and which of those an export may clear away when a run that wrote them died. A temporary file sits
// beside its target "NAME.TYPE" as ".NAME.export-XXXXXX.TYPE" (hidden; XXXXXX six letters or digits), made
// and held by core::FileReplacement.
//
// The clean-up takes only what plainly is such a file left by a dead writer of this program, and keeps a
// file whenever that is in doubt. A file goes only when all of these hold:
// - its name is that of a temporary file of the very target being exported, in the target's folder;
// - it is a plain file of this user with no other name, that nobody holds and that can be locked now;
// - it bears the mark FileReplacement gives from its creation on; or, where the file system keeps no such
//   marks, it begins as the movie writer begins every file and as only an unfinished one stays: an
//   "ftyp" box, an 8-byte "free" or "wide" box, then an "mdat" box whose size is still 0 (the writer
//   puts the size there when it finishes).
// So another name, a look-alike made by hand, a finished movie named so, a link, a folder, another user's
// file and a file whose writer runs all stay. Any thread.
//
//   auto made = core::FileReplacement::createUnique(core::ExportTemporaryFiles::pattern(target, "mp4"));
//   core::ExportTemporaryFiles::removeAbandoned(target, "mp4");   // before an export to `target` writes
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace core {

class ExportTemporaryFiles {
  public:
    // The pattern for FileReplacement::createUnique of a temporary file for `target` of `type`
    // ("mp4", "mov", "m4a").
    static QString pattern(const QString& target, const QString& type);
    // Removes what dead exports to `target` of `type` left in its folder, as above; answers the paths.
    static QStringList removeAbandoned(const QString& target, const QString& type);
    // Whether `head`, the first bytes of a file, is the start of a movie whose writer never finished it.
    static bool isUnfinishedMovie(const QByteArray& head);
};

}  // namespace core
