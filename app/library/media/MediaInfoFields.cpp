/*
 * Turns a library record into a map from field names to texts, chosen by the record's class.
 * fieldsFor asks kindOf first, and its static casts are valid only because of that answer. Video
 * and audio records share addAudioGroup, which writes the sound values under the second or the
 * first group of keys.
 */
#include "app/library/media/MediaInfoFields.h"

#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"
#include "app/project/AppSettings.h"

namespace MediaInfoFields {

// dynamic_cast also matches subclasses, so a class derived from the video entity counts as video.
ZQResourceFileType kindOf(const ZQResourceEntity& record) {
    if (dynamic_cast<const ZQReVideoEntity*>(&record)) return ZQResourceFileTypeVideo;
    if (dynamic_cast<const ZQReAudioEntity*>(&record)) return ZQResourceFileTypeAudio;
    if (dynamic_cast<const ZQReImageEntity*>(&record)) return ZQResourceFileTypeImage;
    return ZQResourceFileTypeAll;
}

QString label(const QString& key) {
    return QStringLiteral("%1:").arg(AppSettings::GetAppLang(key));
}

// `fourth` is a whole key, not a suffix, because the fourth key does not always start with
// `group`: "firstFormat" goes with "firstFromatFour".
static void addAudioGroup(QMap<QString, QString>& fields, const ResourceMediaFields& audio, const QString& group,
                          const QString& fourth) {
    fields[group + QStringLiteral("One")] = audio.audioFormat();
    fields[group + QStringLiteral("Two")] = audio.audioChannel();
    fields[group + QStringLiteral("Three")] = audio.audioHz();
    fields[fourth] = audio.audioBitRate();
}

QMap<QString, QString> fieldsFor(const ZQResourceEntity& record) {
    QMap<QString, QString> fields;
    const ZQResourceFileType kind = kindOf(record);
    // Without this return a record of another class would reach the last branch and be cast to a
    // picture it is not.
    if (kind == ZQResourceFileTypeAll) return fields;
    fields[QStringLiteral("positionTextField")] = record.filePath();
    fields[QStringLiteral("sizeTextField")] = record.fileSize();
    if (kind == ZQResourceFileTypeVideo) {
        const auto& video = static_cast<const ZQReVideoEntity&>(record);
        fields[QStringLiteral("timeTextField")] = video.duration();
        fields[QStringLiteral("firstFormatTitle")] = label(QStringLiteral("video_format"));
        fields[QStringLiteral("firstFormatOne")] = video.videoFormat();
        fields[QStringLiteral("firstFormatTwo")] = video.videoPixFrame();
        fields[QStringLiteral("firstFormatThree")] = video.videoFps();
        // Keys match by exact text, and the audio branch uses this same spelling; change it only
        // together with that branch and whatever reads the map.
        fields[QStringLiteral("firstFromatFour")] = video.videoBitRate();
        fields[QStringLiteral("secondFormatTitle")] = label(QStringLiteral("audio_format"));
        addAudioGroup(fields, video, QStringLiteral("secondFormat"), QStringLiteral("secondFormatFour"));
    } else if (kind == ZQResourceFileTypeAudio) {
        const auto& audio = static_cast<const ZQReAudioEntity&>(record);
        fields[QStringLiteral("timeTextField")] = audio.duration();
        // A sound record has no video values, so its audio values move up to the first group and
        // no secondFormat key is set.
        fields[QStringLiteral("firstFormatTitle")] = label(QStringLiteral("audio_format"));
        addAudioGroup(fields, audio, QStringLiteral("firstFormat"), QStringLiteral("firstFromatFour"));
    } else {
        const auto& picture = static_cast<const ZQReImageEntity&>(record);
        // A picture has no duration: the time row gets a new title and shows the image format
        // instead.
        fields[QStringLiteral("timeTitleField")] = label(QStringLiteral("image_format"));
        fields[QStringLiteral("timeTextField")] = picture.imageFormat();
        fields[QStringLiteral("firstFormatOne")] = picture.imagePix();
    }
    return fields;
}

}  // namespace MediaInfoFields
