// ZQAssetExport — writes the whole timeline (the builder's composition with its audio mix, its video
// composition and the stack layers) to one "mp4", "mov" or "m4a" file, with progress, pause, resume and
// cancel; plus three stand-alone routines on media files: a time range of a video written backwards, a
// file re-exported to MPEG-4 with progress, and audio files joined into one "m4a".
//
// An export goes: started (render size and stack layers set for the export) → 0.6 s later the player
// warms up, muted, for 0.5 s → exporting, polled every 0.1 s on the main queue (progress below 1) →
// completed, its final report held while paused → reported (the file moved into place, revealed in the
// file manager, completion with a null error) and the builder put back. "m4a" goes from started straight
// to exporting, and so does a video export of a settled timeline (no layer of the builder still due:
// ZQAssetExportTimeline::isSettled): its warm-up does not play beside the writing, it only leaves the
// player where a warm-up does (paused at 0.11 s, the sound on). The session works on copies
// of the composition, audio mix, video composition and the timeline model its compositor draws from, taken as
// it starts (the stack layers as they are when the session starts), so edits made while it runs never reach
// the file. It writes beside the target: a file already at the output path stays until the new one is
// complete and reported; a cancel or a failure leaves no partial file. No completion follows a cancel.
//
// Owned by its caller (the export progress window makes one per export). Main thread only, except
// `cancelVideoReverse` (any thread) and `reverseVideo`, which runs on the calling thread (call it off the
// main thread) and sends only its final report to the main queue. Callbacks run on the main thread.
//
//   exporter.asyncExportWithOutputPath(
//       "/home/me/Videos/film.MP4", "1280x720", [](double p) { bar(p); },
//       [](const core::Error& e) { e.isNull() ? done() : failed(e); });
#pragma once

#include "Veltrane/Export/ZQAssetExportTimeline.h"
#include "platform/core/Error.h"
#include "platform/core/MainQueue.h"
#include "platform/media/Asset.h"
#include "platform/media/ExportSession.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ZQAssetExport {
  public:
    using ProgressBlock = std::function<void(double progress)>;
    // A null error means the file is written.
    using CompletionBlock = std::function<void(const core::Error& error)>;
    using ReverseHandler = std::function<void(bool success, const core::Error& error, float progress)>;

    // The domain and code of an export that ended without an error of its own.
    static const QString kCancelDomain;  // "cancelDomain"
    static constexpr int kCancelCode = 1001;
    // Errors the exporter finds itself (a request it cannot carry out, a file it cannot put in place).
    static const QString kExportErrorDomain;  // "veltrane.export"
    enum ExportErrorCode {
        BadResolution = 1,
        UnknownFileType = 2,
        CannotPlaceFile = 3,
        NoVideoTrack = 4,
        ReadFailed = 5,
        WriteFailed = 6
    };

    // Exports the builder's timeline.
    ZQAssetExport();
    // Exports `timeline` instead.
    explicit ZQAssetExport(std::shared_ptr<ZQAssetExportTimeline> timeline);
    // A running export is cancelled (no report).
    ~ZQAssetExport();
    ZQAssetExport(const ZQAssetExport&) = delete;
    ZQAssetExport& operator=(const ZQAssetExport&) = delete;

    // ---- The timeline export ----
    // Output path: its extension ("mp4", "mov", "m4a" in any case) picks the format. Resolution: width and
    // height joined by "x" ("1280x720"), ignored for "m4a". Returns at once; the completion runs exactly
    // once unless the export is cancelled.
    void asyncExportWithOutputPath(const QString& outputPath, const QString& videoSolution,
                                   ProgressBlock progressHandler, CompletionBlock completion);
    // Holds back the final report of a completed export; the export and its progress go on.
    void pauseExport();
    // Sends a held final report.
    void resumeExport();
    // Stops the export: no report follows, the new file is dropped, the builder is put back. Safe at any
    // time; it also rewinds, unmutes and pauses the player.
    void cancelExport();

    bool isPause() const { return isPause_; }
    bool isStop() const { return isStop_; }
    bool isExportCancel() const { return isExportCancel_; }
    const QString& exportPath() const { return exportPath_; }
    const QString& solution() const { return solution_; }
    const ProgressBlock& progressBlock() const { return progressBlock_; }
    void setProgressBlock(ProgressBlock block) { progressBlock_ = std::move(block); }
    const CompletionBlock& completionBlock() const { return completionBlock_; }
    // The session of the export under way; null before it starts exporting and after every end.
    media::ExportSession* exportSession() const;
    // What the completion gets for a session that failed, was cancelled or ended in an unknown state: the
    // session's own error, else one of domain kCancelDomain, code kCancelCode and no message.
    static core::Error errorOfEndedSession(const core::Error& sessionError);

    // ---- Writing a video backwards ----
    // The process-wide exporter that holds the reverse routine's cancel request.
    static ZQAssetExport& exportManager();
    // Writes the frames of `timeRange` of the source's last video track (cut into 1 s pieces; the last may
    // reach 1 s past the range, and one that reaches the track's end takes every frame to the last) backwards
    // into an MPEG-4 file at `outFilePath`, upright as the track is shown, with the source's own frame times
    // from its first frame that decodes on (the movie starts at 0). The frames are those a straight read from
    // the first frame gives: where a read from a piece's start cannot give them (a damaged key frame, frames
    // that need the GOP before), that piece is read from further back. Blocks the calling thread; progress
    // reports come on it, the final one (success, or a cancel) on the main queue. Every run ends with exactly
    // one report whose success flag is false or true; a movie missing any of the frames found is a failure. A
    // damaged packet loses its own frame only; a source whose decoding gives up (packet after packet failing)
    // ends the run with that failure, and one of which nothing decodes with the decoder's reason.
    // The decoded frames held at once stay within `frameBudgetBytes` (never fewer than two): a second
    // whose frames would not fit is read and written in shorter slices, with the same frames in the same
    // order at the same times.
    static void reverseVideo(const QUrl& source, const media::TimeRange& timeRange,
                             const QString& outFilePath, ReverseHandler handler);
    static constexpr size_t kReverseFrameBudgetBytes = size_t(64) << 20;
    static void reverseVideo(const QUrl& source, const media::TimeRange& timeRange,
                             const QString& outFilePath, ReverseHandler handler, size_t frameBudgetBytes);
    // Asks a running reverse to stop. Any thread.
    static void cancelVideoReverse();
    bool reverseWriterCancel() const { return reverseWriterCancel_.load(); }

    // ---- Re-exporting a file ----
    // Writes `asset` to an MPEG-4 file at the highest quality; progress every 0.1 s while it runs (through
    // `progressBlock`), then the completion on the main thread: a null error once the file is written,
    // else why not (the source's decoding, the target, or kCancelCode when a later re-export took over).
    void exportSlowVideo(std::shared_ptr<const media::Asset> asset, const QString& outFilePath,
                         std::function<void(float)> progressHandler, CompletionBlock completion);
    // The same, for a caller that needs to know only whether the file was written.
    void exportSlowVideo(std::shared_ptr<const media::Asset> asset, const QString& outFilePath,
                         std::function<void(float)> progressHandler, std::function<void(bool)> written);
    // The progress poll of that export: reports and looks again 0.1 s later until the session ends.
    void exportSlowVideoProgressWithExport(media::ExportSession* session);

    // ---- Joining audio files ----
    // Each entry: "filePath" (a path) and "duration" (seconds to take from its start, a number or text).
    // The pieces play one after the other in an "m4a" file; a file that cannot be read leaves silence.
    // The completion (main thread) gets a null error once the file is written, else the error.
    static void jointAudioWithAudioFile(const QList<QVariantMap>& audioFiles, const QString& outFilePath,
                                        std::function<void(const core::Error&)> completion);

  private:
    struct Run;

    // Steps only the class calls.
    void uploadExportUI();
    // Where the warm-up leaves the player: paused at its start time, the sound back on.
    void leavePlayerWarmedUp();
    void doExportContainVideoComposition(bool withVideo);
    void monitorSingleExporter(media::ExportSession* session);
    void checkStatus(media::ExportSession* session);
    void finalReport();
    void sendFinalReport();
    void endSteps();
    // Reports an error that ends the export before it exported anything.
    void failBeforeStart(const core::Error& error);
    core::QueueGuard guard() const { return core::QueueGuard(alive_); }

    std::shared_ptr<ZQAssetExportTimeline> timeline_;
    bool isPause_ = false;
    bool isStop_ = false;
    bool isExportCancel_ = false;
    std::atomic<bool> reverseWriterCancel_{false};
    ProgressBlock progressBlock_;
    CompletionBlock completionBlock_;
    QString exportPath_;
    QString solution_;
    std::unique_ptr<Run> run_;
    // Moved on by every start and cancel: a deferred step of an earlier export does nothing.
    uint64_t generation_ = 0;
    // The pending warm-up and the next poll, so a cancel can withdraw them.
    core::MainQueue::StepId warmUpStep_ = 0;
    core::MainQueue::StepId pollStep_ = 0;

    // The re-export of exportSlowVideo…, kept until it ends.
    std::unique_ptr<media::ExportSession> slowSession_;
    CompletionBlock slowCompletion_;
    core::MainQueue::StepId slowPollStep_ = 0;

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
