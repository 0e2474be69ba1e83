/*
 * Fills an audio record from a file in one synchronous pass: path, track texts, duration, then
 * cover. A file without an audio track or artwork still gives a record.
 */
#include "app/library/ZQReAudioEntity.h"

#include "app/project/AppSettings.h"
#include "platform/media/Asset.h"
#include "ZQToolsKit/Tools/ImageExtension.h"
#include "ZQToolsKit/Tools/StringExtension.h"

std::shared_ptr<ZQReAudioEntity> ZQReAudioEntity::create() {
    auto record = std::shared_ptr<ZQReAudioEntity>(new ZQReAudioEntity());
    record->setFileType(ZQResourceFileTypeAudio);
    return record;
}

std::shared_ptr<ZQReAudioEntity> ZQReAudioEntity::createWithFileUrl(const QUrl& url) {
    auto record = create();
    record->readFile(url);
    return record;
}

void ZQReAudioEntity::readFile(const QUrl& url) {
    // Must come first, as the asset below is opened from the filePath() set here.
    initWithFileUrl(url);
    const auto asset = media::Asset::forUrl(filePath());
    const QList<media::AssetTrack> audioTracks = asset->tracksWithMediaType(media::MediaType::Audio);
    if (!audioTracks.isEmpty()) {
        if (const auto texts = MediaRecordText::audioTexts(audioTracks.first())) setAudioTexts(*texts);
    }
    setDuration(kit::StringExtension::convertDoubleDurationToString(asset->duration().seconds()));

    const QImage cover = asset->artwork().isNull()
                             ? QImage()
                             : kit::ImageExtension::adjuectWithNewSize(asset->artwork(), QSizeF(120, 120));
    if (cover.isNull()) return;
    // Reached only with a usable cover, so no path is set for a picture that does not exist. The
    // path must be set before coverPath() is read for saving.
    setCoverPath(coverPathForFid());
    AppSettings::saveImage(cover, coverPath());
}
