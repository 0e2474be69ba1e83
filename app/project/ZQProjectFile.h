// ZQProjectFile — the ".ve" project file: a keyed archive whose root is {"archiveRatio": the project's
// ZQAVEditFrameRatio code, "archiveList": the ZQTrackModel array}; an older root that is the track array
// itself is a project without a ratio. Reading takes bytes from anywhere, so it is checked whole before
// anything is handed out: only ZQTrackModel, the engine's item classes and the archive's standard values
// may appear, every track must be a ZQTrackModel holding engine items, and no item may lie on the timeline
// twice. Writing replaces the file atomically (QSaveFile), so a failed save leaves the old file as it was.
//
// Stateless functions plus the writer; main thread (the archiving of items reads them as the builder
// leaves them).
//
//   ZQProjectFile::Contents project = ZQProjectFile::read(path);
//   if (!project.ok()) show(project.error);
#pragma once

#include "platform/core/ArchiveClassRegistry.h"
#include "platform/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ZQTrackModel;

namespace ZQProjectFile {

inline const QString kArchiveRatioKey = QStringLiteral("archiveRatio");
inline const QString kArchiveListKey = QStringLiteral("archiveList");

// Errors of reading and writing project files.
inline const QString kErrorDomain = QStringLiteral("Morvella.ProjectFile");
enum class ErrorCode : int {
    Unreadable = 1,  // missing, a folder, no permission, too large
    NotAProject = 2,  // no keyed archive, or a root that is neither a dictionary nor an array
    Damaged = 3,      // a keyed archive whose contents break the project's form
    WriteFailed = 4,  // the archive could not be made or the file not replaced
};

// The largest project file read; real projects are a few hundred kilobytes.
constexpr qint64 kMaxFileSize = 256ll * 1024 * 1024;

struct Contents {
    // The ratio code of a dictionary root (0 when it has no "archiveRatio"); none for an array root.
    std::optional<qint64> ratio;
    QList<std::shared_ptr<ZQTrackModel>> tracks;
    core::Error error;
    bool ok() const { return error.isNull(); }
};

// The classes a project may contain: ZQTrackModel and the engine's items (with their parts).
const core::ArchiveClassRegistry& registry();

// The archive of a project.
core::ArchivingResult encode(qint64 ratio, const QList<std::shared_ptr<ZQTrackModel>>& tracks);
// The project in `data`, or why it is none.
Contents decode(const QByteArray& data);
// The project in the file at `path`, or why it is none.
Contents read(const QString& path);

// The localised sentence to show for an error of this file: "project_save_failed" for a write,
// "project_open_failed" for anything else.
QString userMessage(const core::Error& error);

// Writes whole files: the data goes to a temporary file beside the target, which then replaces it.
class Writer {
  public:
    virtual ~Writer() = default;
    // A null error when `path` now holds `data`; otherwise the file at `path` is as it was.
    core::Error write(const QString& path, const QByteArray& data);

  protected:
    // Runs when the temporary file beside `path` is open, just before the data goes into it.
    virtual void willWrite(const QString& path) { (void)path; }
    // Runs when the data is in the temporary file, just before it replaces `path`.
    virtual void willCommit(const QString& path) { (void)path; }
};

}  // namespace ZQProjectFile
