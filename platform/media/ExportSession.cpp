#include "platform/media/ExportSession.h"

#include "platform/core/ExportTemporaryFiles.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"
#include "platform/core/WorkerShutdown.h"
#include "platform/media/Prefetch.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <set>
#include <vector>

namespace media {

namespace {

constexpr int kAudioChunk = 4096;

core::Error cancelledError() {
    return makeExportError(ExportError::Cancelled, QStringLiteral("The export was cancelled."));
}

std::mutex completionHookMutex;
std::function<void()> completionHook;

void runCompletionHook() {
    std::function<void()> hook;
    {
        std::lock_guard lock(completionHookMutex);
        hook = completionHook;
    }
    if (hook) hook();
}

}  // namespace

struct ExportSession::Job {
    void run();
    void runExport();
    // Removes the temporary file unless it was moved into place, and ends its hold. Under mutex_.
    void discardTemporaryFileLocked();
    // Opens the writer for `settings`, writes `range` of the source into it and completes the file.
    core::Error encode(const MediaWriter::Settings& settings, const TimeRange& range);
    void end(Status status, const core::Error& error);

    // Given at the start; read by the worker only.
    std::shared_ptr<FrameSource> source_;
    QString outputPath_, type_;
    QSize renderSize_;
    TimeRange timeRange_ = TimeRange::invalid();
    bool fastStart_ = true;
    MediaWriter::AudioSettings audio_;
    std::function<void()> completion_;
    core::QueueGuard completionGuard_;

    std::atomic<Status> status_{Status::Waiting};
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> cancelRequested_{false};
    mutable std::mutex mutex_;  // guards error_, temporaryPath_, hold_, moved_
    core::Error error_;
    QString temporaryPath_;
    core::FileReplacement::Hold hold_;
    bool moved_ = false;
    // Under the workers' mutex: the worker has stopped; its session has let go of it before that.
    bool workerDone_ = false;
    bool leftRunning_ = false;
};

// The started workers of the process, for endAll: each job from its worker's start until the worker is
// joined. A job's workerDone_ and leftRunning_ are written under this mutex too.
struct ExportSession::Workers {
    std::mutex mutex;
    std::condition_variable workerEnded;
    std::set<Job*> started;
    // The workers of dropped sessions that had not stopped, with the jobs they go on with.
    struct Left {
        std::thread worker;
        std::shared_ptr<Job> job;
    };
    std::vector<Left> left;

    static Workers& instance() {
        static Workers* workers = new Workers;  // sessions may end in static destructors
        return *workers;
    }
    // Joins the workers left running that have stopped since, and lets go of their jobs.
    void joinStopped() {
        std::vector<Left> stopped;
        {
            std::lock_guard lock(mutex);
            for (auto it = left.begin(); it != left.end();) {
                if (!it->job->workerDone_) {
                    ++it;
                    continue;
                }
                started.erase(it->job.get());
                stopped.push_back(std::move(*it));
                it = left.erase(it);
            }
        }
        for (Left& done : stopped) done.worker.join();
    }
    // Hands over the worker of a dropped session that has not stopped. Under mutex. Such workers are
    // joined at the latest as the application object goes, before the exit handlers tear down what they
    // use; a program that cannot wait for a stuck one ends through endAll first.
    void leave(std::thread worker, std::shared_ptr<Job> job) {
        job->leftRunning_ = true;
        left.push_back({std::move(worker), std::move(job)});
        if (!shutdown) shutdown = core::WorkerShutdown::add([] { instance().joinLeft(); });
    }
    // Cancels and joins every worker left running.
    void joinLeft() {
        std::vector<Left> leaving;
        {
            std::lock_guard lock(mutex);
            shutdown = 0;
            for (Left& running : left) {
                running.job->cancelRequested_.store(true);
                started.erase(running.job.get());
            }
            leaving.swap(left);
        }
        for (Left& running : leaving) running.worker.join();
    }
    core::WorkerShutdown::Registration shutdown = 0;  // under mutex
};

ExportSession::ExportSession(std::shared_ptr<FrameSource> source) : job_(std::make_shared<Job>()) {
    job_->source_ = std::move(source);
}

ExportSession::~ExportSession() {
    cancelExport();
    if (!worker_.joinable()) return;  // never started: no file
    Workers& workers = Workers::instance();
    std::unique_lock lock(workers.mutex);
    if (!job_->workerDone_ && !hasEnded(job_->status_.load())) {
        // Still exporting, perhaps in a read that does not return: it removes its file when it stops.
        workers.leave(std::move(worker_), job_);
        return;
    }
    // Ended: the worker has at most its report to post.
    workers.started.erase(job_.get());
    lock.unlock();
    worker_.join();
    std::lock_guard jobLock(job_->mutex_);
    job_->discardTemporaryFileLocked();
}

void ExportSession::Job::discardTemporaryFileLocked() {
    // The file goes before its hold: a file nobody holds is free for any export's clean-up to take.
    if (!moved_ && !temporaryPath_.isEmpty()) QFile::remove(temporaryPath_);
    temporaryPath_.clear();
    hold_.release();
}

bool ExportSession::endAll(std::chrono::milliseconds limit) {
    Workers& workers = Workers::instance();
    std::unique_lock lock(workers.mutex);
    for (Job* job : workers.started) job->cancelRequested_.store(true);
    const bool stopped = workers.workerEnded.wait_for(lock, limit, [&] {
        return std::all_of(workers.started.begin(), workers.started.end(),
                           [](const Job* job) { return job->workerDone_; });
    });
    // What the cancelled workers left (none when they ended), a completed file not yet moved into place,
    // and the file of a worker stuck in its source: none may outlive the application.
    for (Job* job : workers.started) {
        std::lock_guard jobLock(job->mutex_);
        job->discardTemporaryFileLocked();
    }
    lock.unlock();
    workers.joinStopped();
    return stopped;
}

QString ExportSession::outputFileType() const {
    return (fileType_.isEmpty() ? QFileInfo(outputPath_).suffix() : fileType_).toLower();
}

ExportSession::Status ExportSession::status() const {
    return job_->status_.load();
}

float ExportSession::progress() const {
    return job_->progress_.load();
}

core::Error ExportSession::error() const {
    std::lock_guard lock(job_->mutex_);
    return job_->error_;
}

QString ExportSession::temporaryOutputPath() const {
    std::lock_guard lock(job_->mutex_);
    return job_->temporaryPath_;
}

void ExportSession::exportAsynchronously(std::function<void()> completion) {
    if (worker_.joinable() || job_->status_.load() != Status::Waiting) return;
    Job& job = *job_;
    job.outputPath_ = outputPath_;
    job.type_ = outputFileType();
    job.renderSize_ = renderSize_;
    job.timeRange_ = timeRange_;
    job.fastStart_ = fastStart_;
    job.audio_ = audio_;
    job.completion_ = std::move(completion);
    job.completionGuard_ = core::QueueGuard(alive_);
    {
        Workers& workers = Workers::instance();
        std::lock_guard lock(workers.mutex);
        workers.started.insert(job_.get());
    }
    worker_ = std::thread([job = job_] { job->run(); });
}

void ExportSession::cancelExport() {
    job_->cancelRequested_.store(true);
}

void ExportSession::Job::end(Status status, const core::Error& error) {
    {
        std::lock_guard lock(mutex_);
        error_ = error;
        if (status != Status::Completed) discardTemporaryFileLocked();
    }
    if (status == Status::Completed) progress_.store(1.0f);
    status_.store(status);
    if (completion_) core::MainQueue::async(completion_, completionGuard_);
}

void ExportSession::Job::run() {
    runExport();
    Workers& workers = Workers::instance();
    bool left = false;
    {
        std::lock_guard lock(workers.mutex);
        left = leftRunning_;
        if (left) {
            // Nobody moves the file into place any more: an export that completed as its session went.
            std::lock_guard jobLock(mutex_);
            discardTemporaryFileLocked();
        }
        workerDone_ = true;
        workers.workerEnded.notify_all();
    }
    if (left) core::MainQueue::async([] { Workers::instance().joinStopped(); });
}

void ExportSession::Job::runExport() {
    const QString type = type_;
    if (type != "mp4" && type != "mov" && type != "m4a")
        return end(Status::Failed,
                   makeExportError(ExportError::InvalidSettings,
                                   QStringLiteral("Cannot export files of type \"%1\".").arg(type)));
    if (!source_)
        return end(Status::Failed,
                   makeExportError(ExportError::InvalidSettings, QStringLiteral("Nothing to export.")));
    if (outputPath_.isEmpty())
        return end(Status::Failed,
                   makeExportError(ExportError::InvalidSettings, QStringLiteral("No output path.")));
    if (cancelRequested_.load()) return end(Status::Cancelled, cancelledError());

    const TimeRange range = timeRange_.isValid() && timeRange_.duration.isNumeric()
                                ? timeRange_
                                : TimeRange::make(Time::zero(), source_->duration());
    if (!range.duration.isNumeric() || range.duration <= Time::zero())
        return end(Status::Failed, makeExportError(ExportError::InvalidSettings,
                                                   QStringLiteral("Nothing to export: no duration.")));

    const bool withVideo = type != "m4a" && source_->hasVideo();
    const bool withAudio = source_->hasAudio() || type == "m4a";
    const QSize size = renderSize_.isEmpty() ? source_->renderSize() : renderSize_;

    // The temporary file sits beside the target, so the final move is a rename on one file system. It is
    // made with the mode of any new file of the user's, which the rename carries into place.
    const QFileInfo target(outputPath_);
    // What a killed export to this same file left behind goes first; a file whose writer runs stays, and
    // so does anything that is not plainly such a file (core::ExportTemporaryFiles).
    for (const QString& left : core::ExportTemporaryFiles::removeAbandoned(target.absoluteFilePath(), type))
        core::SystemLog::info(
            QStringLiteral("export: removed %1, left by an export that never ended").arg(left));
    core::FileReplacement::Created placeholder = core::FileReplacement::createUnique(
        core::ExportTemporaryFiles::pattern(target.absoluteFilePath(), type));
    if (!placeholder.error.isNull())
        return end(Status::Failed, makeExportError(ExportError::WriteFailed, placeholder.error.message));
    {
        std::lock_guard lock(mutex_);
        temporaryPath_ = placeholder.path;
        hold_ = std::move(placeholder.hold);
    }

    MediaWriter::Settings settings;
    settings.path = placeholder.path;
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
    const core::Error error = encode(settings, range);
    if (cancelRequested_.load()) return end(Status::Cancelled, cancelledError());
    if (!error.isNull()) return end(Status::Failed, error);
    runCompletionHook();
    end(Status::Completed, {});
}

namespace {

// How many results each stage keeps waiting. Pictures are full BGRA frames and prepared frames full
// YUV frames, so those queues stay short; audio spans are small.
constexpr size_t kPicturesAhead = 3;
constexpr size_t kPreparedAhead = 3;
constexpr size_t kAudioSpansAhead = 16;

// The audio of an export in the spans it is read and written in: up to kAudioChunk sample frames each,
// cut at every video frame's end so the audio written keeps pace with the pictures, and at the end.
class AudioSpans {
  public:
    struct Span {
        int64_t start = 0;  // in sample frames from the start of the range
        int count = 0;
    };
    AudioSpans(const Time& duration, const Time& frameDuration, bool withVideo, int rate)
        : duration_(duration),
          frameDuration_(frameDuration),
          withVideo_(withVideo),
          rate_(rate),
          total_(samplesAt(duration)) {}

    int64_t total() const { return total_; }
    // The sample frame at which the audio should stand once video frame `index` is written.
    int64_t endOfFrame(int64_t index) const {
        return std::min(total_,
                        samplesAt(Time::minimum(frameDuration_.multiply(int32_t(index + 1)), duration_)));
    }
    // The span after `done` sample frames; none at the end.
    std::optional<Span> after(int64_t done) {
        if (done >= total_) return std::nullopt;
        while (withVideo_ && frameDuration_.multiply(int32_t(frame_)) < duration_ &&
               endOfFrame(frame_) <= done)
            ++frame_;
        const bool inFrames = withVideo_ && frameDuration_.multiply(int32_t(frame_)) < duration_;
        const int64_t until = inFrames ? endOfFrame(frame_) : total_;
        return Span{done, int(std::min<int64_t>(kAudioChunk, until - done))};
    }

  private:
    int64_t samplesAt(const Time& t) const {
        return av_rescale_rnd(t.value, rate_, t.timescale, AV_ROUND_NEAR_INF);
    }

    const Time duration_, frameDuration_;
    const bool withVideo_;
    const int rate_;
    const int64_t total_;
    int64_t frame_ = 0;
};

struct AudioChunk {
    int64_t start = 0;
    int count = 0;
    std::vector<float> samples;
    core::Error error;
};

}  // namespace

core::Error ExportSession::Job::encode(const MediaWriter::Settings& settings, const TimeRange& range) {
    // Three stages run beside the encoding, each on a thread of its own: the pictures are composed, then
    // converted to the encoder's format, while the audio is mixed; this thread only encodes and writes.
    // Composing and mixing start before the encoders are opened, so the first pictures and samples are on
    // their way while the encoder sets itself up.
    const bool withVideo = settings.video.has_value();
    const bool withAudio = settings.audio.has_value();
    const QSize size = withVideo ? MediaWriter::videoSizeFor(settings.video->size) : QSize();
    const Time duration = range.duration;
    const double total = duration.seconds();
    const int rate = withAudio ? settings.audio->sampleRate : 44100;
    const AudioFormat format{rate, withAudio ? settings.audio->channels : 2,
                             AudioFormat::SampleType::Float32};
    const Time frameDuration = withVideo ? settings.video->frameDuration : Time::make(1, 30);
    AudioSpans spans(duration, frameDuration, withVideo, rate);
    const int64_t totalSamples = spans.total();

    std::optional<Prefetch<AudioChunk>> audio;
    if (withAudio) {
        audio.emplace(
            kAudioSpansAhead,
            [this, spans, &range, format, rate, done = int64_t(0),
             failed = false](int64_t) mutable -> std::optional<AudioChunk> {
                if (failed || cancelRequested_.load()) return std::nullopt;
                const std::optional<AudioSpans::Span> span = spans.after(done);
                if (!span) return std::nullopt;
                AudioChunk chunk{
                    span->start, span->count, std::vector<float>(size_t(span->count) * format.channels), {}};
                chunk.error = source_->audioSamples(range.start + Time::make(span->start, rate), span->count,
                                                    format, chunk.samples.data());
                failed = !chunk.error.isNull();
                done += span->count;
                return chunk;
            });
    }
    auto framesIn = [&](int64_t i) { return frameDuration.multiply(int32_t(i)) < duration; };
    std::optional<Prefetch<FrameSource::Picture>> pictures;
    if (withVideo) {
        pictures.emplace(
            kPicturesAhead, [&, failed = false](int64_t i) mutable -> std::optional<FrameSource::Picture> {
                if (failed || !framesIn(i) || cancelRequested_.load()) return std::nullopt;
                FrameSource::Picture picture =
                    source_->videoFrameAt(range.start + frameDuration.multiply(int32_t(i)), size);
                failed = !picture.error.isNull();
                return picture;
            });
    }

    MediaWriter::Opened opened = MediaWriter::create(settings);
    if (!opened.writer) return opened.error;
    MediaWriter& writer = *opened.writer;

    int64_t samplesDone = 0;
    // Audio up to `until` samples, in the spans the audio stage reads.
    auto audioUpTo = [&](int64_t until) -> core::Error {
        until = std::min(until, totalSamples);
        while (samplesDone < until) {
            if (cancelRequested_.load()) return cancelledError();
            std::optional<AudioChunk> chunk = audio->next();
            if (!chunk)
                return cancelRequested_.load()
                           ? cancelledError()
                           : makeExportError(ExportError::SourceFailed,
                                             QStringLiteral("The audio source ended early."));
            if (!chunk->error.isNull())
                return makeExportError(ExportError::SourceFailed, chunk->error.message);
            if (core::Error e = writer.appendAudioSamples(Time::make(chunk->start, rate),
                                                          chunk->samples.data(), chunk->count);
                !e.isNull())
                return e;
            samplesDone = chunk->start + chunk->count;
            if (!withVideo)
                progress_.store(float(double(samplesDone) / double(std::max<int64_t>(1, totalSamples))));
        }
        return {};
    };

    // The video, frame by frame with the audio that goes with each; then the rest of the audio.
    auto writeAll = [&]() -> core::Error {
        if (withVideo) {
            struct Prepared {
                MediaWriter::PreparedFrame frame;
                core::Error error;
            };
            // Used by the conversion stage's thread only, which keeps pace on one core: slicing each picture
            // over more threads only adds hand-offs while the encoder wants every core.
            MediaWriter::FramePreparer preparer = *writer.framePreparer(1);
            Prefetch<Prepared> prepared(
                kPreparedAhead, [&, failed = false](int64_t) mutable -> std::optional<Prepared> {
                    if (failed) return std::nullopt;
                    std::optional<FrameSource::Picture> picture = pictures->next();
                    if (!picture) return std::nullopt;
                    Prepared result;
                    if (!picture->error.isNull())
                        result.error = makeExportError(ExportError::SourceFailed, picture->error.message);
                    else
                        result.frame = preparer.prepare(picture->image, result.error);
                    failed = result.frame.isNull();
                    return result;
                });
            for (int64_t i = 0; framesIn(i); ++i) {
                const Time at = frameDuration.multiply(int32_t(i));
                if (cancelRequested_.load()) return cancelledError();
                std::optional<Prepared> frame = prepared.next();
                if (!frame)
                    return cancelRequested_.load()
                               ? cancelledError()
                               : makeExportError(ExportError::SourceFailed,
                                                 QStringLiteral("The picture source ended early."));
                if (frame->frame.isNull()) return frame->error;
                if (core::Error e = writer.appendVideoFrame(std::move(frame->frame), at); !e.isNull())
                    return e;
                if (withAudio)
                    if (core::Error e = audioUpTo(spans.endOfFrame(i)); !e.isNull()) return e;
                progress_.store(float(std::min(1.0, at.seconds() / total)));
            }
        }
        if (withAudio)
            if (core::Error e = audioUpTo(totalSamples); !e.isNull()) return e;
        return writer.finish(duration);
    };
    const core::Error error = writeAll();
    opened.writer.reset();  // closes the file
    return error;
}

void ExportSession::setBeforeCompletionForTesting(std::function<void()> hook) {
    std::lock_guard lock(completionHookMutex);
    completionHook = std::move(hook);
}

core::Error ExportSession::moveOutputIntoPlace() {
    Job& job = *job_;
    std::lock_guard lock(job.mutex_);
    if (job.status_.load() != Status::Completed || job.temporaryPath_.isEmpty() || job.moved_)
        return makeExportError(ExportError::NoOutput,
                               QStringLiteral("There is no completed export to move into place."));
    // One rename replaces an existing target; the file it replaces hands on its mode.
    if (const core::Error error = core::FileReplacement::replace(job.temporaryPath_, job.outputPath_);
        !error.isNull())
        return makeExportError(
            ExportError::WriteFailed,
            QStringLiteral("Cannot move the export to \"%1\": %2").arg(job.outputPath_, error.message));
    job.moved_ = true;
    job.hold_.release();  // the file bears its own name now
    return {};
}

}  // namespace media
