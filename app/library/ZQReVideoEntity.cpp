/*
 * Builds the record of a video file in one pass: the base class settles path and identifier, the
 * media asset supplies the track texts and the duration, then the thumbnail folder, the completion
 * and the cover follow. createWithFileUrl stores both handlers before readFile, because readFile
 * reaches generateThumbsWithDuration, which copies the completion. cancelImport stops the image
 * generator and removes the folder.
 */
#include "app/library/ZQReVideoEntity.h"

#include "app/project/AppSettings.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"
#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"
#include "ZQToolsKit/Tools/StringExtension.h"

#include <QDir>
#include <QFileInfo>

// Defined here because the header only forward-declares media::ImageGenerator, and the unique_ptr
// member needs the full type to delete it.
ZQReVideoEntity::ZQReVideoEntity() = default;
ZQReVideoEntity::~ZQReVideoEntity() = default;

std::shared_ptr<ZQReVideoEntity> ZQReVideoEntity::create() {
    auto record = std::shared_ptr<ZQReVideoEntity>(new ZQReVideoEntity());
    record->setFileType(ZQResourceFileTypeVideo);
    return record;
}

std::shared_ptr<ZQReVideoEntity> ZQReVideoEntity::createWithFileUrl(const QUrl& url, ProgressHandler progress,
                                                                    CompletionHandler completion) {
    auto record = create();
    record->progressHandler_ = std::move(progress);
    record->completionHandler_ = std::move(completion);
    record->readFile(url);
    return record;
}

void ZQReVideoEntity::readFile(const QUrl& url) {
    // Runs first, since the asset, the thumbnail folder and the cover name all come from the path
    // and fid it sets.
    initWithFileUrl(url);
    const auto asset = media::Asset::forUrl(filePath());
    const QList<media::AssetTrack> videoTracks = asset->tracksWithMediaType(media::MediaType::Video);
    if (!videoTracks.isEmpty()) {
        const MediaRecordText::VideoTexts texts = MediaRecordText::videoTexts(videoTracks.first());
        videoPixFrame_ = texts.pixFrame;
        videoFps_ = texts.fps;
        videoBitRate_ = texts.bitRate;
        videoFormat_ = texts.format;
    }
    const QList<media::AssetTrack> audioTracks = asset->tracksWithMediaType(media::MediaType::Audio);
    if (!audioTracks.isEmpty()) {
        if (const auto texts = MediaRecordText::audioTexts(audioTracks.first())) setAudioTexts(*texts);
    }
    setDuration(kit::StringExtension::convertDoubleDurationToString(asset->duration().seconds()));
    imageGenerator_ = std::make_unique<media::ImageGenerator>(asset);
    generateThumbsWithDuration(asset->duration());

    setCoverPath(coverPathForFid());
    AppSettings::saveImage(AppSettings::getCoverWithAssetUrl(QUrl::fromLocalFile(filePath())), coverPath());
}

void ZQReVideoEntity::generateThumbsWithDuration(const media::Time&) {
    makeDir(thumbFolderPath());
    if (completionHandler_) {
        // The lambda holds a copy of the handler and not the record, so it can still run when the
        // record is gone.
        core::MainQueue::async([completion = completionHandler_] { completion(true); });
    }
}

void ZQReVideoEntity::makeDir(const QString& path) {
    if (QFileInfo(path).isDir()) return;
    if (!QDir().mkpath(path)) core::SystemLog::warning(QStringLiteral("创建%1’目录失败").arg(path));
}

QString ZQReVideoEntity::thumbFolderPath() const {
    // Derived from the path alone, so records of the same file share one folder.
    return QDir(AppSettings::pathForThumbDir()).filePath(kit::StringExtension::md5(filePath()));
}

void ZQReVideoEntity::cancelImport() {
    ZQResourceEntity::cancelImport();
    // Null in a record from plain create(), which opens no file.
    if (imageGenerator_) imageGenerator_->cancelAllImageGeneration();
    QDir(thumbFolderPath()).removeRecursively();
}
