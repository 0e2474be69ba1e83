/*
 * Runs clip downloads keyed by local path and passes each report on to the owner. The map of
 * running downloads and the owner's report block live in one shared State, to which each network
 * callback holds only a weak reference. A path enters the map in start() and leaves it on the
 * finishing or failing report, so the map answers both queries and refuses a second start.
 */
#include "app/library/templates/AnimationClipDownloads.h"

#include "frameworks/ZQCommonUtils/ZQWebrix.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

struct AnimationClipDownloads::State {
    Report report;
    QHash<QString, double> progress;  // by local path, while the download runs
};

AnimationClipDownloads::AnimationClipDownloads(Report report) : state_(std::make_shared<State>()) {
    state_->report = std::move(report);
}

AnimationClipDownloads::~AnimationClipDownloads() = default;

qint64 AnimationClipDownloads::capForSizeText(const QString& videoSize) {
    // The text comes from ToolString::formatSizeFromByte: a count rounded to whole units of 1000^n bytes.
    static const QRegularExpression size(QStringLiteral("^\\s*(\\d+(?:[.,]\\d+)?)\\s*(KB|MB|GB|TB)\\s*$"));
    const QRegularExpressionMatch match = size.match(videoSize);
    if (!match.hasMatch()) return 0;
    const double count = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const int power = int(QStringList{"KB", "MB", "GB", "TB"}.indexOf(match.captured(2))) + 1;
    // Rounds up to the next whole unit, since the text may have lost the fraction. "3 MB" gives
    // 4,000,000 bytes, then 500,000 and 65,536 of margin, so a cap of 4,565,536.
    const double most = (std::floor(count) + 1.0) * std::pow(1000.0, power);
    const double cap = most + most / 8.0 + 64.0 * 1024.0;
    // Nearly the whole qint64 range is allowed; beyond it the cast would overflow, so the cap
    // becomes 0.
    return cap >= 9.0e18 ? 0 : qint64(cap);
}

bool AnimationClipDownloads::start(const ZQReAnimationEntity& clip) {
    const QString path = clip.previewPath();
    if (path.isEmpty() || state_->progress.contains(path)) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    state_->progress.insert(path, 0.0);
    std::weak_ptr<State> weak = state_;
    ZQWebrix::downloadFile(clip.downFileUrl(), path, capForSizeText(clip.videoSize()),
                           [weak, path](double progress, bool finished, const core::Error& error) {
                               // The locked pointer also keeps State alive if the report block
                               // destroys the owner.
                               const std::shared_ptr<State> state = weak.lock();
                               if (!state) return;
                               if (finished || !error.isNull()) {
                                   state->progress.remove(path);
                               } else {
                                   state->progress.insert(path, progress);
                               }
                               // Called after the map is updated, so an owner that asks
                               // isDownloading() inside its final report already gets false.
                               if (state->report) state->report(path, progress, finished, error);
                           });
    return true;
}

bool AnimationClipDownloads::isDownloading(const QString& path) const { return state_->progress.contains(path); }

double AnimationClipDownloads::progress(const QString& path) const { return state_->progress.value(path, 0.0); }
