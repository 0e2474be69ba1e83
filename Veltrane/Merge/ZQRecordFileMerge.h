// ZQRecordFileMerge — lays one recording (a video with or without sound, or a sound-only recording)
// together with separately recorded audio files, all starting at 0 and cut at the recording's end, into
// one MPEG-4 file, and then puts the result in the recording's place: the merged file replaces the
// recording under its own name, and only then are the audio files removed. Until the result is in place
// every source stays, whatever fails.
//
// Owned by its caller; call it on the main thread. The merge runs on the export's worker; the progress
// block runs on the merge's own progress thread every 0.1 s, the completed block on the main thread.
// Dropping the merge object stops a merge under way without a report.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/ExportSession.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The key of the error text in the completed block's error dictionary: "veltrane.merge.errorDomain".
extern const QString kVeltraneMergeErrorDomain;

class ZQRecordFileMerge {
  public:
    using ProgressBlock = std::function<void(double progress)>;
    // The path that holds the merged content (empty when the merge failed) and, for failures the merge can
    // explain, a dictionary with the reason under kVeltraneMergeErrorDomain.
    using CompletedBlock = std::function<void(const QString& path, const QVariantMap& errorInfo)>;

    ZQRecordFileMerge() = default;
    ~ZQRecordFileMerge();
    ZQRecordFileMerge(const ZQRecordFileMerge&) = delete;
    ZQRecordFileMerge& operator=(const ZQRecordFileMerge&) = delete;

    // Merges `recordPath` with `audioFiles` (missing ones are left out); with `isMixAudioTrack` the sound
    // goes through an audio mix. Returns at once (a missing recording is reported before it returns).
    void VeltraneMergeRecordVideoFile(const QString& recordPath, const QStringList& audioFiles,
                                      bool isMixAudioTrack, ProgressBlock progress, CompletedBlock completed);
    // The body of the progress thread: reports `session`'s progress every 0.1 s while it exports, until it
    // ends (completed, failed or cancelled) or the merge is dropped.
    void updateExportProgress(const std::shared_ptr<media::ExportSession>& session);

    // Where the merged file is written first: the recording's path without its extension, then "-merge.m4a"
    // for a sound-only recording and "-merge.mp4" otherwise.
    static QString mergeOutputPath(const QString& recordPath);
    // Whether the file's type is a sound type.
    static bool isSoundOnlyRecording(const QString& recordPath);
    // Moves `mergedPath` over `recordPath` and, once that has worked, removes the audio files. On failure
    // nothing is removed and the error says why.
    static core::Error replaceRecordingWithMergedFile(const QString& mergedPath, const QString& recordPath,
                                                      const QStringList& audioFiles);

  private:
    void stopProgressThread();
    void finish(const QString& recordPath, const QStringList& audioFiles);

    ProgressBlock mergeProgressBlock_;
    CompletedBlock mergeCompletedBlock_;
    std::shared_ptr<media::ExportSession> session_;
    std::thread progressThread_;
    std::mutex progressMutex_;
    std::condition_variable progressWake_;
    bool stopProgress_ = false;  // guarded by progressMutex_
};
