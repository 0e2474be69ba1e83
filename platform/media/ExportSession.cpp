#include "platform/media/ExportSession.h"

#include "platform/core/MainQueue.h"
#include "platform/media/PicturePrefetch.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <vector>

namespace media {

namespace {

constexpr int kAudioChunk = 4096;

core::Error cancelledError() {
    return makeExportError(ExportError::Cancelled, QStringLiteral("The export was cancelled."));
}

}  // namespace

ExportSession::ExportSession(std::shared_ptr<FrameSource> source) : source_(std::move(source)) {}

ExportSession::~ExportSession() {
    cancelExport();
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(mutex_);
    if (!moved_ && !temporaryPath_.isEmpty()) QFile::remove(temporaryPath_);
}

QString ExportSession::outputFileType() const {
    return (fileType_.isEmpty() ? QFileInfo(outputPath_).suffix() : fileType_).toLower();
}

core::Error ExportSession::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

QString ExportSession::temporaryOutputPath() const {
    std::lock_guard lock(mutex_);
    return temporaryPath_;
}

void ExportSession::exportAsynchronously(std::function<void()> completion) {
    if (worker_.joinable() || status_.load() != Status::Waiting) return;
    completion_ = std::move(completion);
    worker_ = std::thread([this] { run(); });
}

void ExportSession::cancelExport() { cancelRequested_.store(true); }

void ExportSession::end(Status status, const core::Error& error) {
    {
        std::lock_guard lock(mutex_);
        error_ = error;
        if (status != Status::Completed && !temporaryPath_.isEmpty()) {
            QFile::remove(temporaryPath_);
            temporaryPath_.clear();
        }
    }
    if (status == Status::Completed) progress_.store(1.0f);
    status_.store(status);
    if (completion_) core::MainQueue::async(completion_, core::QueueGuard(alive_));
}

void ExportSession::run() {
    const QString type = outputFileType();
    if (type != "mp4" && type != "mov" && type != "m4a")
        return end(Status::Failed, makeExportError(ExportError::InvalidSettings,
                                                   QStringLiteral("Cannot export files of type \"%1\".").arg(type)));
    if (!source_) return end(Status::Failed, makeExportError(ExportError::InvalidSettings, QStringLiteral("Nothing to export.")));
    if (outputPath_.isEmpty())
        return end(Status::Failed, makeExportError(ExportError::InvalidSettings, QStringLiteral("No output path.")));
    if (cancelRequested_.load()) return end(Status::Cancelled, cancelledError());

    const TimeRange range = timeRange_.isValid() && timeRange_.duration.isNumeric()
                                ? timeRange_
                                : TimeRange::make(Time::zero(), source_->duration());
    if (!range.duration.isNumeric() || range.duration <= Time::zero())
        return end(Status::Failed, makeExportError(ExportError::InvalidSettings, QStringLiteral("Nothing to export: no duration.")));

    const bool withVideo = type != "m4a" && source_->hasVideo();
    const bool withAudio = source_->hasAudio() || type == "m4a";
    const QSize size = renderSize_.isEmpty() ? source_->renderSize() : renderSize_;

    // The temporary file sits beside the target, so the final move is a rename on one file system.
    const QFileInfo target(outputPath_);
    QTemporaryFile placeholder(target.absolutePath() + "/." + target.completeBaseName() + ".export-XXXXXX." + type);
    placeholder.setAutoRemove(false);
    if (!placeholder.open())
        return end(Status::Failed, makeExportError(ExportError::WriteFailed,
                                                   QStringLiteral("Cannot write into \"%1\": %2.")
                                                       .arg(target.absolutePath(), placeholder.errorString())));
    placeholder.close();
    {
        std::lock_guard lock(mutex_);
        temporaryPath_ = placeholder.fileName();
    }

    MediaWriter::Settings settings;
    settings.path = placeholder.fileName();
    settings.fileType = type;
    settings.fastStart = fastStart_;
    if (withVideo) {
        MediaWriter::VideoSettings video;
        video.size = size;
        const Time fd = source_->frameDuration();
        if (fd.isNumeric() && fd > Time::zero()) video.frameDuration = fd;
        video.colorTags = source_->colorTags();
        settings.video = video;
    }
    if (withAudio) settings.audio = audio_;

    status_.store(Status::Exporting);
    MediaWriter::Opened opened = MediaWriter::create(settings);
    if (!opened.writer) return end(Status::Failed, opened.error);
    core::Error error = encode(*opened.writer, range, withVideo, withAudio, opened.writer->settings().video ?
                                                                                 opened.writer->settings().video->size
                                                                                                             : QSize());
    if (error.isNull()) error = opened.writer->finish(range.duration);
    opened.writer.reset();  // closes the file
    if (cancelRequested_.load()) return end(Status::Cancelled, cancelledError());
    if (!error.isNull()) return end(Status::Failed, error);
    end(Status::Completed, {});
}

core::Error ExportSession::encode(MediaWriter& writer, const TimeRange& range, bool withVideo, bool withAudio,
                                  const QSize& size) {
    const Time duration = range.duration;
    const double total = duration.seconds();
    const int rate = writer.settings().audio ? writer.settings().audio->sampleRate : 44100;
    const AudioFormat format{rate, writer.settings().audio ? writer.settings().audio->channels : 2,
                             AudioFormat::SampleType::Float32};
    const int64_t totalSamples = av_rescale_rnd(duration.value, rate, duration.timescale, AV_ROUND_NEAR_INF);
    int64_t samplesDone = 0;
    std::vector<float> samples(size_t(kAudioChunk) * format.channels);

    // Audio up to `until` samples, in chunks.
    auto audioUpTo = [&](int64_t until) -> core::Error {
        until = std::min(until, totalSamples);
        while (samplesDone < until) {
            if (cancelRequested_.load()) return cancelledError();
            const int n = int(std::min<int64_t>(kAudioChunk, until - samplesDone));
            const Time at = Time::make(samplesDone, rate);
            if (core::Error e = source_->audioSamples(range.start + at, n, format, samples.data()); !e.isNull())
                return makeExportError(ExportError::SourceFailed, e.message);
            if (core::Error e = writer.appendAudioSamples(at, samples.data(), n); !e.isNull()) return e;
            samplesDone += n;
            if (!withVideo) progress_.store(float(double(samplesDone) / double(std::max<int64_t>(1, totalSamples))));
        }
        return {};
    };

    if (withVideo) {
        Time frameDuration = writer.settings().video->frameDuration;
        PicturePrefetch pictures(source_, range.start, duration, frameDuration, size, cancelRequested_);
        for (int32_t i = 0;; ++i) {
            const Time at = frameDuration.multiply(i);
            if (at >= duration) break;
            if (cancelRequested_.load()) return cancelledError();
            std::optional<FrameSource::Picture> picture = pictures.next();
            if (!picture) return cancelRequested_.load() ? cancelledError() : makeExportError(ExportError::SourceFailed, QStringLiteral("The picture source ended early."));
            if (!picture->error.isNull()) return makeExportError(ExportError::SourceFailed, picture->error.message);
            if (core::Error e = writer.appendVideoFrame(picture->image, at); !e.isNull()) return e;
            if (withAudio) {
                const Time next = Time::minimum(frameDuration.multiply(i + 1), duration);
                if (core::Error e = audioUpTo(av_rescale_rnd(next.value, rate, next.timescale, AV_ROUND_NEAR_INF)); !e.isNull())
                    return e;
            }
            progress_.store(float(std::min(1.0, at.seconds() / total)));
        }
    }
    if (withAudio)
        if (core::Error e = audioUpTo(totalSamples); !e.isNull()) return e;
    return {};
}

core::Error ExportSession::moveOutputIntoPlace() {
    std::lock_guard lock(mutex_);
    if (status_.load() != Status::Completed || temporaryPath_.isEmpty() || moved_)
        return makeExportError(ExportError::NoOutput, QStringLiteral("There is no completed export to move into place."));
    std::error_code ec;
    // rename() replaces an existing target in one step.
    std::filesystem::rename(std::filesystem::path(temporaryPath_.toStdString()),
                            std::filesystem::path(QFileInfo(outputPath_).absoluteFilePath().toStdString()), ec);
    if (ec)
        return makeExportError(ExportError::WriteFailed, QStringLiteral("Cannot move the export to \"%1\": %2.")
                                                             .arg(outputPath_, QString::fromStdString(ec.message())));
    moved_ = true;
    return {};
}

}  // namespace media
