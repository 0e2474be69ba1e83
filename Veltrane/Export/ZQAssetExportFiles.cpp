// ZQAssetExport's routines on whole files: re-exporting a file to MPEG-4 and joining audio files.
#include "Veltrane/Export/ZQAssetExport.h"

#include "platform/media/AssetFrameSource.h"
#include "platform/media/AudioFile.h"

#include <cmath>

namespace {

// The session's own error, or one that says it did not complete.
core::Error endingError(const media::ExportSession& session) {
    core::Error error = session.error();
    // Callers read a null error as "file written", so a session that ended in another state
    // without an error of its own must not pass one on.
    if (error.isNull())
        error = core::Error(ZQAssetExport::kCancelDomain, ZQAssetExport::kCancelCode,
                            QStringLiteral("The export did not complete."));
    return error;
}

}  // namespace

// Keeps one re-export at a time in slowSession_. Two paths watch it: the poll reports progress,
// and the session's own end callback places the file and calls the completion.
void ZQAssetExport::exportSlowVideo(std::shared_ptr<const media::Asset> asset, const QString& outFilePath,
                                    std::function<void(float)> progressHandler, CompletionBlock completion) {
    // An earlier re-export still running is dropped; its caller hears that it did not finish.
    if (slowSession_) {
        // The poll is withdrawn before its session goes: it holds a raw pointer, and a new session
        // at the same address would pass its identity check and be polled twice over.
        core::MainQueue::cancel(slowPollStep_);
        slowPollStep_ = 0;
        slowSession_.reset();
        // Queued, not called here, so a caller that reacts by starting another re-export does not
        // re-enter this method halfway through its setup.
        if (auto previous = std::move(slowCompletion_))
            core::MainQueue::async([previous] {
                previous(core::Error(kCancelDomain, kCancelCode,
                                     QStringLiteral("Another re-export took the place of this one.")));
            });
    }
    slowCompletion_ = std::move(completion);
    slowSession_ =
        std::make_unique<media::ExportSession>(std::make_shared<media::AssetFrameSource>(std::move(asset)));
    media::ExportSession* session = slowSession_.get();
    session->setOutputPath(outFilePath);
    session->setOutputFileType(QStringLiteral("mp4"));
    session->setShouldOptimizeForNetworkUse(true);
    // An empty handler is caught inside the wrapper, because progressBlock_ itself is set from
    // here on.
    progressBlock_ = [progressHandler](double progress) {
        if (progressHandler) progressHandler(float(progress));
    };
    // The session runs this on the main thread, and only while it exists.
    session->exportAsynchronously([this, session] {
        core::MainQueue::cancel(slowPollStep_);
        slowPollStep_ = 0;
        // The output is moved while the session still exists, and a failed move reaches the caller
        // as the error of the whole export.
        const core::Error error = session->status() == media::ExportSession::Status::Completed
                                      ? session->moveOutputIntoPlace()
                                      : endingError(*session);
        // Completion and error are locals by now and the session is released first, so the
        // completion may start another re-export: it finds slowSession_ empty and replaces
        // nothing.
        CompletionBlock completion = std::move(slowCompletion_);
        slowSession_.reset();
        if (completion) completion(error);
    });
    // The first look is a direct call, so the progress handler can run before this method returns.
    exportSlowVideoProgressWithExport(session);
}

void ZQAssetExport::exportSlowVideo(std::shared_ptr<const media::Asset> asset, const QString& outFilePath,
                                    std::function<void(float)> progressHandler,
                                    std::function<void(bool)> written) {
    exportSlowVideo(std::move(asset), outFilePath, std::move(progressHandler),
                    [written = std::move(written)](const core::Error& error) {
                        if (written) written(error.isNull());
                    });
}

void ZQAssetExport::exportSlowVideoProgressWithExport(media::ExportSession* session) {
    slowPollStep_ = 0;
    // The pointer is compared before it is used, since a replaced or finished session no longer
    // exists.
    if (session != slowSession_.get() || media::ExportSession::hasEnded(session->status())) return;
    const float progress = session->progress();
    // Polling stops at 1 without reporting it: 0.4 is passed on and looked at again, 1.0 is left
    // to the completion.
    if (progress >= 1.0f) return;
    if (progressBlock_) progressBlock_(progress);
    slowPollStep_ = core::MainQueue::after(
        0.1, [this, session] { exportSlowVideoProgressWithExport(session); }, guard());
}

void ZQAssetExport::jointAudioWithAudioFile(const QList<QVariantMap>& audioFiles, const QString& outFilePath,
                                            std::function<void(const core::Error&)> completion) {
    QList<media::AudioFile::Piece> pieces;
    for (const QVariantMap& entry : audioFiles) {
        const QString path = entry.value(QStringLiteral("filePath")).toString();
        // Text such as "2.5" converts to 2.5; a missing or unreadable value gives 0.
        const double seconds = entry.value(QStringLiteral("duration")).toFloat();
        // The length in the file's own timescale; a length that is no number or below zero adds nothing.
        auto asset = media::Asset::forUrl(path);
        // With a timescale of 44100, 2.5 s becomes 110250 units. An unreadable file takes the
        // default timescale, so its piece keeps its length and later pieces keep their place.
        const int32_t timescale = asset->isReadable() && asset->duration().timescale > 0
                                      ? asset->duration().timescale
                                      : media::kDefaultTimescale;
        const media::Time duration = std::isfinite(seconds) && seconds > 0
                                         ? media::Time::makeWithSeconds(seconds, timescale)
                                         : media::Time::zero();
        pieces.append({path, duration});
    }

    // The session keeps itself (through its completion) until it has reported.
    auto holder = std::make_shared<std::unique_ptr<media::ExportSession>>(
        std::make_unique<media::ExportSession>(media::AudioFile::joinedAudioSource(pieces)));
    media::ExportSession& session = **holder;
    session.setOutputPath(outFilePath);
    session.setOutputFileType(QStringLiteral("m4a"));
    session.setShouldOptimizeForNetworkUse(true);
    session.exportAsynchronously([holder, completion] {
        // The callback owns the holder and the holder owns the session, a cycle that would keep
        // both alive. Moving the session into a local breaks it, and the session is freed after
        // the completion returns.
        std::unique_ptr<media::ExportSession> ended = std::move(*holder);
        core::Error error = ended->status() == media::ExportSession::Status::Completed
                                ? ended->moveOutputIntoPlace()
                                : endingError(*ended);
        if (completion) completion(error);
    });
}
