// media::ExportSession — encodes what a FrameSource gives into a movie ("mp4", "mov": H.264 + AAC) or an
// audio file ("m4a": AAC), on its own worker thread, fed by a pipeline of short queues: the pictures are
// composed and then converted to the encoder's format, and the audio mixed, each on a thread of its own. Status runs waiting → exporting → completed,
// failed or cancelled; progress goes from 0 to 1. The file is written under a temporary name in the
// target folder; the caller moves it into place with `moveOutputIntoPlace` at its own moment of success
// (the export's completion alone never touches the target path). A failure, a cancel or dropping the
// session without moving removes the temporary file, and an existing file at the target path is left
// as it was until the move replaces it. The file in place has the mode of any new file of the user's
// (core::FileReplacement), or that of the file it replaced.
//
// The temporary file is named ".NAME.export-XXXXXX.TYPE" (a hidden file beside "NAME.TYPE"), marked as
// this program's and held by a lock while it exists (core::FileReplacement::Hold), which ends with the
// process however it ends. Each export first removes what a killed export to the same target left: the
// temporary files of that target that bear the mark (or, where the file system keeps no marks, begin as
// an unfinished movie) and that no writer holds any more; nothing else (core::ExportTemporaryFiles).
// `endAll` ends every export of the process, files and all, when the application ends, and tells whether
// every worker has stopped.
//
// Dropping a session never waits for a worker that is still exporting (one stuck in a read of its source
// would hold the caller as long): the worker is cancelled and goes on alone with what it uses, its source
// and its settings included, until it notices; then it removes its temporary file and is joined on the
// main queue, or at the latest as the application object goes (before the exit handlers tear down what
// it uses). endAll still counts it.
//
// The source must be the export's own (for a composition: a CompositionReader made on copies of the
// composition, audio mix and video composition), since the worker reads it while the main thread goes
// on editing. Configure the session, then call exportAsynchronously once; status, progress and error
// may be read from any thread; the completion runs on the main thread (core::MainQueue).
#pragma once

#include "platform/core/Error.h"
#include "platform/core/FileReplacement.h"
#include "platform/media/FrameSource.h"
#include "platform/media/MediaWriter.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace media {

class ExportSession {
public:
    enum class Status { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };
    // Completed, failed or cancelled: the session will report nothing more.
    static bool hasEnded(Status status) {
        return status == Status::Completed || status == Status::Failed || status == Status::Cancelled;
    }

    explicit ExportSession(std::shared_ptr<FrameSource> source);
    // Cancels a running export; removes a temporary file not moved into place. Waits for the worker only
    // once its export has ended (it then only has its report to post); one still exporting removes its
    // file itself when it stops.
    ~ExportSession();
    ExportSession(const ExportSession&) = delete;
    ExportSession& operator=(const ExportSession&) = delete;

    // The file the caller wants in the end ("outputURL").
    void setOutputPath(const QString& path) { outputPath_ = path; }
    const QString& outputPath() const { return outputPath_; }
    // "mp4", "mov" or "m4a"; empty means the output path's extension.
    void setOutputFileType(const QString& type) { fileType_ = type; }
    QString outputFileType() const;
    // Output picture size (movies only); empty means the source's render size.
    void setRenderSize(const QSize& size) { renderSize_ = size; }
    // The part of the source to export; invalid means all of it.
    void setTimeRange(const TimeRange& range) { timeRange_ = range; }
    TimeRange timeRange() const { return timeRange_; }
    // Index before the media data, so a file can play while it downloads (on by default).
    void setShouldOptimizeForNetworkUse(bool on) { fastStart_ = on; }
    void setAudioSettings(const MediaWriter::AudioSettings& audio) { audio_ = audio; }

    // Starts the worker; `completion` (may be empty) runs once on the main thread when the export ends,
    // however it ends. A second call does nothing.
    void exportAsynchronously(std::function<void()> completion);
    // Stops the export soon; status becomes Cancelled (unless it already ended) and the temporary
    // file is removed. Any thread.
    void cancelExport();

    Status status() const;
    float progress() const;
    core::Error error() const;
    // Where the worker writes; empty before the export starts.
    QString temporaryOutputPath() const;

    // After a completed export: replaces whatever is at the output path with the written file.
    core::Error moveOutputIntoPlace();

    // Ends every export of this process, for the end of the application: each one under way is cancelled
    // and its worker given up to `limit` to stop, which removes its temporary file; then every temporary
    // file still there goes, a completed one not yet moved into place and one whose worker has not
    // stopped included; the workers of dropped sessions count as well, and those that have stopped are
    // joined. Answers whether every worker has stopped; a worker that has not (one stuck in a read) goes
    // on running with its source, and what the source relies on (the engine the compositor calls) must
    // then not be destroyed. Any thread but a worker's.
    static bool endAll(std::chrono::milliseconds limit);

    // Test hook: runs on the worker of an export that has completed, after its last look at the cancel flag
    // and before it reports the end (nullptr: none). A cancel that comes while it runs is too late.
    static void setBeforeCompletionForTesting(std::function<void()> hook);

private:
    // What the worker works on: the source, the settings as they were at the start, the state it reports
    // and its temporary file. Shared by the session and its worker, so that a worker the session no longer
    // waits for has all it uses.
    struct Job;
    // The started workers of the process (endAll, and the joining of those left running).
    struct Workers;

    QString outputPath_, fileType_;
    QSize renderSize_;
    TimeRange timeRange_ = TimeRange::invalid();
    bool fastStart_ = true;
    MediaWriter::AudioSettings audio_;

    std::shared_ptr<Job> job_;
    std::thread worker_;
    // The completion runs only while the session exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace media
