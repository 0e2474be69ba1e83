#include "Veltrane/Export/ZQAssetExport.h"

#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Utils/ZQAVEditLog.h"
#include "platform/core/DesktopServices.h"
#include "platform/core/SystemLog.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/VideoCompositionInstruction.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

const QString ZQAssetExport::kCancelDomain = QStringLiteral("cancelDomain");
const QString ZQAssetExport::kExportErrorDomain = QStringLiteral("veltrane.export");

// One export from its start to its end steps. The copies are taken as it starts, so edits made on the
// main thread meanwhile never reach the session's worker: the composition, the audio mix, the video
// composition (with instructions of its own) and the timeline model its compositor draws from.
struct ZQAssetExport::Run {
    QString fileType;  // "mp4", "mov" or "m4a"
    std::shared_ptr<media::Composition> composition;
    std::shared_ptr<media::AudioMix> audioMix;
    std::shared_ptr<media::VideoComposition> videoComposition;
    std::shared_ptr<ZQAVTimeLineDataManager> model;
    QSize renderSize;
    bool renderSizeSet = false;
    std::unique_ptr<media::ExportSession> session;
    bool completed = false;  // the final report is due (held while paused)
};

namespace {

// The warm-up plays from 0.11 s.
const media::Time kWarmUpTime = media::Time::make(66, 600);
// Progress is only ever reported while the session is still exporting, so it stays below 1.
const double kLastProgress = std::nextafter(1.0, 0.0);

// The whole number at the start of `text`: leading blanks skipped, an optional sign, digits up to the
// first other character; none without a digit.
std::optional<int> leadingInteger(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    qint64 value = 0;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit() && digits < 10; ++i, ++digits)
        value = value * 10 + text[i].digitValue();
    if (digits == 0) return std::nullopt;
    return int(negative ? -value : std::min<qint64>(value, std::numeric_limits<int>::max()));
}

// "1280x720" → 1280 x 720; none when either side is missing or not a positive number.
std::optional<QSize> parseResolution(const QString& text) {
    const QStringList parts = text.split('x');
    if (parts.size() < 2) return std::nullopt;
    const auto width = leadingInteger(parts[0]);
    const auto height = leadingInteger(parts[1]);
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return QSize(*width, *height);
}

// A copy of the video composition whose instructions are copies too: a rebuild of the player sets the
// live instruction's range, which must not change what the export covers.
std::shared_ptr<media::VideoComposition> exportCopy(const media::VideoComposition& live) {
    auto copy = live.copy();
    QList<std::shared_ptr<media::VideoCompositionInstruction>> instructions;
    for (const auto& instruction : live.instructions()) {
        if (!instruction) continue;
        auto own = media::VideoCompositionInstruction::create();
        own->setTimeRange(instruction->timeRange());
        own->setEnablePostProcessing(instruction->enablePostProcessing());
        own->setContainsTweening(instruction->containsTweening());
        own->setPassthroughTrackID(instruction->passthroughTrackID());
        own->setRequiredSourceTrackIDs(instruction->requiredSourceTrackIDs());
        instructions.append(own);
    }
    copy->setInstructions(instructions);
    return copy;
}

QString statusName(media::ExportSession::Status status) {
    return QString::number(int(status));
}

}  // namespace

ZQAssetExport::ZQAssetExport() : ZQAssetExport(ZQAssetExportTimeline::builderTimeline()) {}

ZQAssetExport::ZQAssetExport(std::shared_ptr<ZQAssetExportTimeline> timeline)
    : timeline_(std::move(timeline)) {}

ZQAssetExport::~ZQAssetExport() {
    core::MainQueue::cancel(warmUpStep_);
    core::MainQueue::cancel(pollStep_);
    core::MainQueue::cancel(slowPollStep_);
    if (run_) endSteps();
}

media::ExportSession* ZQAssetExport::exportSession() const {
    return run_ ? run_->session.get() : nullptr;
}

void ZQAssetExport::asyncExportWithOutputPath(const QString& outputPath, const QString& videoSolution,
                                              ProgressBlock progressHandler, CompletionBlock completion) {
    // A new export replaces one still under way (the caller makes one exporter per export).
    core::MainQueue::cancel(warmUpStep_);
    core::MainQueue::cancel(pollStep_);
    warmUpStep_ = pollStep_ = 0;
    if (run_) endSteps();

    isStop_ = false;
    isExportCancel_ = false;
    progressBlock_ = std::move(progressHandler);
    completionBlock_ = std::move(completion);
    exportPath_ = outputPath;
    solution_ = videoSolution;
    ++generation_;

    const QString type = QFileInfo(outputPath).suffix().toLower();
    if (type != "mp4" && type != "mov" && type != "m4a")
        return failBeforeStart(core::Error(
            kExportErrorDomain, UnknownFileType,
            QStringLiteral("Cannot export to \"%1\": only mp4, mov and m4a files.").arg(outputPath)));
    std::optional<QSize> size;
    if (type != "m4a") {
        size = parseResolution(videoSolution);
        if (!size)
            return failBeforeStart(core::Error(
                kExportErrorDomain, BadResolution,
                QStringLiteral("\"%1\" is not a resolution such as \"1280x720\".").arg(videoSolution)));
    }
    if (!timeline_ || !timeline_->composition())
        return failBeforeStart(
            core::Error(kExportErrorDomain, ReadFailed, QStringLiteral("Nothing to export.")));

    auto run = std::make_unique<Run>();
    run->fileType = type;
    timeline_->updateAudioTracks();
    run->composition = timeline_->composition()->copy();
    if (auto mix = timeline_->audioMix()) run->audioMix = mix->copy();
    timeline_->seekPlayerToTime(media::Time::zero());
    run_ = std::move(run);

    if (type == "m4a") return doExportContainVideoComposition(false);

    if (auto videoComposition = timeline_->videoComposition()) videoComposition->setRenderSize(*size);
    timeline_->updateEffetLayersWithRenderSize(*size);
    run_->renderSize = *size;
    run_->renderSizeSet = true;
    if (auto videoComposition = timeline_->videoComposition())
        run_->videoComposition = exportCopy(*videoComposition);
    run_->model = timeline_->freezeModel(run_->composition);
    // With every layer in place the film is frozen and written from now on; otherwise the warm-up starts
    // the session once it has played.
    if (timeline_->isSettled()) doExportContainVideoComposition(true);
    warmUpStep_ = core::MainQueue::after(
        0.6, [this] { uploadExportUI(); }, guard());
}

void ZQAssetExport::leavePlayerWarmedUp() {
    timeline_->pausePlayer();
    timeline_->seekPlayerToTime(kWarmUpTime);
    timeline_->setPlayerVolume(1.0f);
}

core::Error ZQAssetExport::errorOfEndedSession(const core::Error& sessionError) {
    if (!sessionError.isNull()) return sessionError;
    return core::Error(kCancelDomain, kCancelCode, QString());
}

void ZQAssetExport::failBeforeStart(const core::Error& error) {
    const uint64_t generation = generation_;
    core::MainQueue::async(
        [this, generation, error, completion = completionBlock_] {
            if (generation != generation_) return;  // cancelled or replaced meanwhile
            if (completion) completion(error);
        },
        guard());
}

void ZQAssetExport::uploadExportUI() {
    warmUpStep_ = 0;
    if (isExportCancel_ || !run_) return;  // cancelled, or already written and reported
    // The session writes already (a settled timeline): playing now would only take the processor from
    // it, so the player is only left where the warm-up leaves it.
    if (run_->session) return leavePlayerWarmedUp();
    timeline_->seekPlayerToTime(kWarmUpTime);
    timeline_->setPlayerVolume(0.0f);
    timeline_->playPlayer();
    const uint64_t generation = generation_;
    core::MainQueue::after(
        0.5,
        [this, generation] {
            leavePlayerWarmedUp();
            if (generation == generation_) doExportContainVideoComposition(true);
        },
        guard());
}

void ZQAssetExport::doExportContainVideoComposition(bool withVideo) {
    if (isExportCancel_ || !run_ || run_->session) return;
    std::shared_ptr<media::VideoComposition> videoComposition;
    if (withVideo) {
        timeline_->setupAnimationTool();
        videoComposition = run_->videoComposition;
        if (videoComposition) timeline_->prepareExportedVideoComposition(*videoComposition, run_->model);
    }
    auto reader = media::CompositionReader::create(run_->composition, videoComposition, run_->audioMix);
    auto session = std::make_unique<media::ExportSession>(reader);
    session->setOutputPath(exportPath_);
    session->setOutputFileType(run_->fileType);
    if (withVideo) session->setRenderSize(run_->renderSize);
    // The session writes beside the target; an older file there stays until the final report. Its end
    // is looked at as soon as it comes, not only at the next status poll.
    media::ExportSession* started = session.get();
    session->exportAsynchronously([this, started] { checkStatus(started); });
    run_->session = std::move(session);
    monitorSingleExporter(run_->session.get());
}

void ZQAssetExport::monitorSingleExporter(media::ExportSession* session) {
    core::SystemLog::info(QStringLiteral("----%1").arg(session->outputFileType()));
    core::MainQueue::async([this, session] { checkStatus(session); }, guard());
}

void ZQAssetExport::checkStatus(media::ExportSession* session) {
    if (!run_ || run_->session.get() != session) return;  // the export has ended
    core::MainQueue::cancel(pollStep_);
    pollStep_ = 0;
    const auto status = session->status();
    switch (status) {
        case media::ExportSession::Status::Waiting:
        case media::ExportSession::Status::Exporting:
            pollStep_ = core::MainQueue::after(
                0.1, [this, session] { monitorSingleExporter(session); }, guard());
            if (status == media::ExportSession::Status::Exporting && progressBlock_)
                progressBlock_(std::min(double(session->progress()), kLastProgress));
            return;
        case media::ExportSession::Status::Completed:
            return finalReport();
        case media::ExportSession::Status::Unknown:
            ZQAVEditLog::EditLogE(
                QStringLiteral("AVAssetExportSessionStatusUnknown——export error:%1,status:%2,outPutType:%3")
                    .arg(session->error().toString(), statusName(status), session->outputFileType()));
            [[fallthrough]];
        case media::ExportSession::Status::Failed:
        case media::ExportSession::Status::Cancelled: {
            const core::Error error = errorOfEndedSession(session->error());
            const CompletionBlock completion = completionBlock_;
            if (completion) completion(error);
            // The completion may have ended or replaced the export itself.
            if (run_ && run_->session.get() == session) endSteps();
            if (status != media::ExportSession::Status::Unknown)
                core::SystemLog::warning(QStringLiteral("导出失败:%1").arg(error.toString()));
            return;
        }
    }
}

void ZQAssetExport::finalReport() {
    run_->completed = true;
    if (isPause_) return;  // resumeExport sends it
    const uint64_t generation = generation_;
    core::MainQueue::async(
        [this, generation] {
            if (generation == generation_) sendFinalReport();
        },
        guard());
}

void ZQAssetExport::sendFinalReport() {
    if (!run_ || !run_->completed || isPause_) return;
    core::Error error = run_->session->moveOutputIntoPlace();
    if (error.isNull())
        core::DesktopServices::instance().revealInFileManager(exportPath_);
    else
        error = core::Error(kExportErrorDomain, CannotPlaceFile, error.message);
    media::ExportSession* session = run_->session.get();
    const CompletionBlock completion = completionBlock_;
    if (completion) completion(error);
    if (run_ && run_->session.get() == session) endSteps();
}

void ZQAssetExport::endSteps() {
    core::MainQueue::cancel(pollStep_);
    pollStep_ = 0;
    std::unique_ptr<Run> run = std::move(run_);
    // The session goes without waiting for its worker: one still exporting (held in a read of a clip) goes
    // on alone with its copies, the frozen layers included, and removes its file once it stops.
    run->session.reset();
    if (run->fileType != "m4a" && run->renderSizeSet) timeline_->resetRenderView();
}

void ZQAssetExport::pauseExport() {
    isPause_ = true;
}

void ZQAssetExport::resumeExport() {
    isPause_ = false;
    if (run_ && run_->completed) {
        const uint64_t generation = generation_;
        core::MainQueue::async(
            [this, generation] {
                if (generation == generation_) sendFinalReport();
            },
            guard());
    }
}

void ZQAssetExport::cancelExport() {
    isPause_ = false;
    isStop_ = true;
    isExportCancel_ = true;
    ++generation_;
    core::MainQueue::cancel(warmUpStep_);
    core::MainQueue::cancel(pollStep_);
    warmUpStep_ = pollStep_ = 0;
    if (timeline_) {
        timeline_->seekPlayerToTime(media::Time::make(0, 600));
        timeline_->setPlayerVolume(1.0f);
        timeline_->pausePlayer();
    }
    if (!run_) return;
    if (run_->session) run_->session->cancelExport();
    endSteps();
}
