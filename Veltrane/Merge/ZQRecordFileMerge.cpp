/*
 * Merges a recording with extra sound files and puts the result in the recording's place. The
 * caller's thread builds a composition and starts an export session, a second thread polls that
 * session to report progress, and the session's completion leads to `finish`, which swaps the
 * files and reports. The two threads share the stop flag under a mutex; the progress block is
 * called without it, so the polling thread must be joined before that block or the session is
 * replaced.
 */
#include "Veltrane/Merge/ZQRecordFileMerge.h"

#include "platform/core/FileReplacement.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/CompositionReader.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

const QString kVeltraneMergeErrorDomain = QStringLiteral("veltrane.merge.errorDomain");

namespace {

// The text is stored under the error domain string as its key, which is where a completion block
// finds it.
QVariantMap reason(const QString& text) {
    return QVariantMap{{kVeltraneMergeErrorDomain, text}};
}

}  // namespace

ZQRecordFileMerge::~ZQRecordFileMerge() {
    // Joined first: destroying a std::thread that is still joinable ends the program.
    stopProgressThread();
    session_.reset();  // cancels a merge under way; its completion then never runs
}

// Only the last suffix is replaced, and the result stays in the recording's folder: "/rec/a.b.mov"
// loses 3 + 1 characters and becomes "/rec/a.b-merge.mp4". A name without a suffix just gets the
// ending added.
QString ZQRecordFileMerge::mergeOutputPath(const QString& recordPath) {
    const QString suffix = QFileInfo(recordPath).suffix();
    const QString base =
        suffix.isEmpty() ? recordPath : recordPath.left(recordPath.size() - suffix.size() - 1);
    return QStringLiteral("%1-merge.%2").arg(base, isSoundOnlyRecording(recordPath) ? "m4a" : "mp4");
}

bool ZQRecordFileMerge::isSoundOnlyRecording(const QString& recordPath) {
    // MatchExtension decides by the file name alone, so the answer is the same whether or not the
    // file exists or can be read.
    return QMimeDatabase()
        .mimeTypeForFile(recordPath, QMimeDatabase::MatchExtension)
        .name()
        .contains("audio");
}

core::Error ZQRecordFileMerge::replaceRecordingWithMergedFile(const QString& mergedPath,
                                                              const QString& recordPath,
                                                              const QStringList& audioFiles) {
    // One rename replaces the recording, whose mode the merged file takes on; until it has worked,
    // every source is still there.
    if (const core::Error error = core::FileReplacement::replace(mergedPath, recordPath); !error.isNull())
        return core::Error(kVeltraneMergeErrorDomain, 1,
                           QStringLiteral("Merge failed.Reason is the merged file cannot replace [%1]: %2")
                               .arg(recordPath, error.message));
    // A listed sound file may be the recording itself, whose path now holds the merged result, so
    // it must not be deleted. Absolute paths make a relative and a full spelling of the same file
    // compare equal.
    for (const QString& audio : audioFiles)
        if (QFileInfo(audio).absoluteFilePath() != QFileInfo(recordPath).absoluteFilePath())
            QFile::remove(audio);
    return {};
}

void ZQRecordFileMerge::VeltraneMergeRecordVideoFile(const QString& recordPath, const QStringList& audioFiles,
                                                     bool isMixAudioTrack, ProgressBlock progress,
                                                     CompletedBlock completed) {
    // One merge at a time: an earlier one still running is dropped.
    stopProgressThread();
    session_.reset();
    // Set only after the join above, because the polling thread calls this block without a lock.
    mergeProgressBlock_ = std::move(progress);
    mergeCompletedBlock_ = std::move(completed);

    if (!QFileInfo::exists(recordPath)) {
        // Reported at once, before this method returns, unlike the outcome of an export.
        if (mergeCompletedBlock_)
            mergeCompletedBlock_(
                QString(), reason(QStringLiteral("Merge failed.Reason is video file path[%1] can not found!")
                                      .arg(recordPath)));
        return;
    }
    const QString outputPath = mergeOutputPath(recordPath);
    QFile::remove(outputPath);

    auto recording = media::Asset::forUrl(recordPath);
    const media::Time duration = recording->duration();
    // The recording's length sets the length of the result. With a 10 s recording and a 12 s sound
    // file, the sound is inserted whole, but the session's time range ends the export at 10 s.
    const media::TimeRange range = media::TimeRange::make(media::Time::zero(), duration);
    auto composition = media::Composition::create();
    QList<std::shared_ptr<media::CompositionTrack>> audioTracks;

    if (!isSoundOnlyRecording(recordPath)) {
        const auto videoTracks = recording->tracksWithMediaType(media::MediaType::Video);
        if (!videoTracks.isEmpty())
            composition->addMutableTrackWithMediaType(media::MediaType::Video)
                ->insertTimeRange(range, recording, videoTracks.first().trackID(), media::Time::zero());
    }
    const auto recordedSound = recording->tracksWithMediaType(media::MediaType::Audio);
    if (!recordedSound.isEmpty()) {
        audioTracks.append(composition->addMutableTrackWithMediaType(media::MediaType::Audio));
        audioTracks.last()->insertTimeRange(range, recording, recordedSound.first().trackID(),
                                            media::Time::zero());
    }
    for (const QString& path : audioFiles) {
        // A sound file that is missing or has no audio track is skipped, and the merge goes on
        // without it.
        if (!QFileInfo::exists(path)) continue;
        auto asset = media::Asset::forUrl(path);
        const auto sound = asset->tracksWithMediaType(media::MediaType::Audio);
        if (sound.isEmpty()) continue;
        audioTracks.append(composition->addMutableTrackWithMediaType(media::MediaType::Audio));
        audioTracks.last()->insertTimeRange(media::TimeRange::make(media::Time::zero(), asset->duration()),
                                            asset, sound.first().trackID(), media::Time::zero());
    }
    std::shared_ptr<media::AudioMix> mix;
    if (isMixAudioTrack) {
        mix = media::AudioMix::create();
        QList<std::shared_ptr<media::AudioMixInputParameters>> inputs;
        for (const auto& track : audioTracks) {
            auto input = media::AudioMixInputParameters::create(track->trackID());
            // A ramp from 1.0 to 1.0 holds each track at full volume over the whole range.
            input->setVolumeRampFromStartVolume(1.0f, 1.0f, range);
            inputs.append(input);
        }
        mix->setInputParameters(inputs);
    }

    session_ =
        std::make_shared<media::ExportSession>(media::CompositionReader::create(composition, nullptr, mix));
    session_->setOutputPath(outputPath);
    session_->setOutputFileType(QStringLiteral("mp4"));
    session_->setTimeRange(range);
    // The callback takes a plain pointer, used only for comparison, so the session is not kept
    // alive by its own completion. If another session has taken its place, the pointers differ and
    // nothing is reported.
    media::ExportSession* session = session_.get();
    // Runs on the main thread, only while this merge and its session exist.
    session_->exportAsynchronously([this, session, recordPath, audioFiles] {
        if (session == session_.get()) finish(recordPath, audioFiles);
    });
    if (mergeProgressBlock_) {
        {
            std::lock_guard lock(progressMutex_);
            // stopProgressThread at the top left this true; the new thread would leave its loop at
            // once if it were not cleared before the start.
            stopProgress_ = false;
        }
        // The thread gets its own shared pointer and never reads `session_`, which belongs to the
        // main thread.
        progressThread_ = std::thread([this, watched = session_] { updateExportProgress(watched); });
    }
}

void ZQRecordFileMerge::finish(const QString& recordPath, const QStringList& audioFiles) {
    const bool completed = session_->status() == media::ExportSession::Status::Completed;
    // A copy, so that the block stays intact while it runs even if it starts another merge, which
    // overwrites the member.
    const CompletedBlock report = mergeCompletedBlock_;
    if (!completed) {
        // An export that ended in any other status gives an empty path and an empty map, without a
        // reason.
        if (report) report(QString(), QVariantMap());
        return;
    }
    if (core::Error error = session_->moveOutputIntoPlace(); !error.isNull()) {
        if (report) report(QString(), reason(error.message));
        return;
    }
    if (!report) return;  // the merged file stays beside the recording, the sources stay too
    if (core::Error error = replaceRecordingWithMergedFile(session_->outputPath(), recordPath, audioFiles);
        !error.isNull()) {
        report(QString(), reason(error.message));
        return;
    }
    report(recordPath, QVariantMap());
}

// Runs on the polling thread, and so does the progress block. It reports about every 100 ms while
// the session is exporting and leaves without a last report once it has ended, so a caller cannot
// count on seeing 1.0.
void ZQRecordFileMerge::updateExportProgress(const std::shared_ptr<media::ExportSession>& session) {
    std::unique_lock lock(progressMutex_);
    while (!stopProgress_) {
        const auto status = session->status();
        if (media::ExportSession::hasEnded(status)) return;
        if (status == media::ExportSession::Status::Exporting) {
            const double progress = session->progress();
            // Unlocked during the block, so stopProgressThread can set the flag meanwhile; the
            // wait's predicate then sees it under the lock and returns without sleeping.
            lock.unlock();
            mergeProgressBlock_(progress);
            lock.lock();
        }
        progressWake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopProgress_; });
    }
}

void ZQRecordFileMerge::stopProgressThread() {
    {
        std::lock_guard lock(progressMutex_);
        stopProgress_ = true;
    }
    progressWake_.notify_all();
    // A thread that has already run out still needs this join before a new one can be assigned.
    // Once it returns, no further progress call can come; with no thread started, it is skipped.
    if (progressThread_.joinable()) progressThread_.join();
}
