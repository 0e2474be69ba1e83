// ImportFileCheck — whether a file can become a media library record, and why not: nothing at the path, an
// empty file, bytes that are no media, a damaged file, or a kind of file the library does not take. The
// extension test is a string test; the others read the file (its header through the pooled media asset, a
// picture through the picture decoder) and belong on a worker thread. `analyse` makes the record of a file
// that passes, and tells whether the file holds less than its header claims (it plays as far as its data
// goes, so it is imported, and the user is told). Stateless; any thread.
//
//   const ImportOutcome outcome = ImportFileCheck::analyse(path);
//   if (outcome.refusal != ImportRefusal::None) show(ImportFileCheck::refusalLine(path, outcome.refusal));
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <QSize>
#include <QString>

#include <memory>

enum class ImportRefusal {
    None,
    Missing,      // nothing at the path
    Empty,        // zero bytes
    NotMedia,     // bytes that no decoder recognises, or no regular file
    Damaged,      // recognised, but cut short or corrupt
    Unsupported,  // a kind of file the library does not take, or data this system cannot decode
    TooLarge,     // a picture larger than the program decodes (ImportOutcome::pictureSize says how large)
};

struct ImportOutcome {
    std::shared_ptr<ZQResourceEntity> record;  // set when the file passed
    ImportRefusal refusal = ImportRefusal::None;
    bool alreadyStored = false;  // the library holds the path already: passed over without a word
    bool cutShort = false;       // passed, but holds less than its header claims: only part of it plays
    QSize pictureSize;           // a picture refused as too large: its size, where its file gives it
};

namespace ImportFileCheck {

// Unsupported when the extension names no kind the library takes (video, audio, picture); None otherwise.
ImportRefusal refusalOfName(const QString& path);
// What the file system says: Missing, NotMedia (no regular file), Empty, or None for a non-empty regular
// file.
ImportRefusal refusalOfFile(const QString& path);
// The whole check: name, file, then the contents as the file's kind reads them.
ImportRefusal refusalOfContents(const QString& path);
// Checks the file and, when it passes and the library does not hold it yet, makes its record (reading
// the file and writing its cover). A refused file makes no record and leaves nothing behind.
ImportOutcome analyse(const QString& path);

// The language key of a refusal's reason.
QString reasonKey(ImportRefusal refusal);
// "<file name>: <reason>" in the current language, as the import sheet lists it, the name on one line and
// isolated (kit::ShownName); a picture refused as too large is named with its `pictureSize` where that is
// known.
QString refusalLine(const QString& path, ImportRefusal refusal, QSize pictureSize = {});
// "<file name>: <only part of it could be read>" in the current language, as the import sheet lists it.
QString cutShortLine(const QString& path);

}  // namespace ImportFileCheck
