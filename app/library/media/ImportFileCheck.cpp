/*
 * Decides whether the file at a path can enter the library, cheapest test first: the extension,
 * then the file system, then the contents, stopping at the first refusal. The extension, not the
 * bytes, picks which reader looks at the contents. analyse follows the same order but asks the
 * database before anything else, and it leaves a picture's contents to the making of its record,
 * decoding here only to explain a failure. The remaining functions turn a refusal into a language
 * key and then into a line for the user.
 */
#include "app/library/media/ImportFileCheck.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"
#include "app/project/AppSettings.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"

#include <QFileInfo>
#include <QUrl>

namespace ImportFileCheck {

namespace {

// A code without a case of its own counts as Damaged, so an asset error added later still refuses
// the file instead of letting it pass.
ImportRefusal refusalOfAssetError(const core::Error& error) {
    if (error.isNull()) return ImportRefusal::None;
    switch (media::AssetError(error.code)) {
    case media::AssetError::FileNotFound: return ImportRefusal::Missing;
    case media::AssetError::EmptyFile: return ImportRefusal::Empty;
    case media::AssetError::NotMedia:
    case media::AssetError::Refused: return ImportRefusal::NotMedia;
    case media::AssetError::Unsupported: return ImportRefusal::Unsupported;
    default: return ImportRefusal::Damaged;
    }
}

// Has no None result, unlike refusalOfAssetError: call it only for a decode that failed, since a
// code it does not list comes out as Damaged.
ImportRefusal refusalOfPictureError(const core::Error& error) {
    switch (error.code) {
    case graphics::ImageDecode::CannotOpen: return ImportRefusal::Missing;
    case graphics::ImageDecode::Empty: return ImportRefusal::Empty;
    case graphics::ImageDecode::UnknownFormat: return ImportRefusal::NotMedia;
    case graphics::ImageDecode::TooLarge: return ImportRefusal::TooLarge;
    default: return ImportRefusal::Damaged;
    }
}

// A video file needs a track; an audio file needs a sound track.
ImportRefusal refusalOfTimedMedia(const QString& path) {
    const auto asset = media::Asset::forUrl(path);
    if (!asset->isReadable()) return refusalOfAssetError(asset->error());
    // A readable video without sound is accepted; only a file with an audio extension is refused
    // for having no sound track.
    if (kit::StringExtension::isAudioType(path) && asset->tracksWithMediaType(media::MediaType::Audio).isEmpty())
        return ImportRefusal::NotMedia;
    return ImportRefusal::None;
}

// The refusal of a picture file, and a picture too large to take, its size.
ImportRefusal refusalOfPicture(const QString& path, QSize* tooLargeSize = nullptr) {
    const graphics::DecodedImage decoded = graphics::ImageDecode::readFile(path);
    if (decoded.ok()) return ImportRefusal::None;
    const ImportRefusal refusal = refusalOfPictureError(decoded.error);
    // The size is handed over only for TooLarge and only to a caller that asked for it; otherwise
    // *tooLargeSize keeps its value.
    if (refusal == ImportRefusal::TooLarge && tooLargeSize) *tooLargeSize = decoded.size;
    return refusal;
}

}  // namespace

ImportRefusal refusalOfName(const QString& path) {
    const bool known = kit::StringExtension::isVideoType(path) || kit::StringExtension::isAudioType(path) ||
                       kit::StringExtension::isImageType(path);
    return known ? ImportRefusal::None : ImportRefusal::Unsupported;
}

ImportRefusal refusalOfFile(const QString& path) {
    const QFileInfo info(path);
    // This test has to come first: isFile() is also false where nothing exists, so a missing file
    // would be reported as NotMedia. A link whose target is gone counts as Missing too.
    if (!info.exists()) return ImportRefusal::Missing;
    // A folder, pipe, socket or device named like media is no media file; a pipe could block a reader.
    if (!info.isFile()) return ImportRefusal::NotMedia;
    if (info.size() == 0) return ImportRefusal::Empty;
    return ImportRefusal::None;
}

ImportRefusal refusalOfContents(const QString& path) {
    if (const ImportRefusal byName = refusalOfName(path); byName != ImportRefusal::None) return byName;
    // Has to pass before a reader opens the path, so that the readers below are not started on a
    // folder, a pipe or an empty file.
    if (const ImportRefusal byFile = refusalOfFile(path); byFile != ImportRefusal::None) return byFile;
    return kit::StringExtension::isImageType(path) ? refusalOfPicture(path) : refusalOfTimedMedia(path);
}

ImportOutcome analyse(const QString& path) {
    ImportOutcome outcome;
    // A path already stored returns with refusal None and no record, so a caller has to look at
    // alreadyStored before it takes None to mean that there is a record.
    if (ZQDatabaseUtil::instance().isSourceExistWithPath(path)) {
        outcome.alreadyStored = true;
        return outcome;
    }
    outcome.refusal = refusalOfName(path);
    if (outcome.refusal == ImportRefusal::None) outcome.refusal = refusalOfFile(path);
    // Sound and video: the pooled asset read here is the one the record reads next.
    if (outcome.refusal == ImportRefusal::None && !kit::StringExtension::isImageType(path))
        outcome.refusal = refusalOfTimedMedia(path);
    if (outcome.refusal != ImportRefusal::None) return outcome;

    // QUrl(path) would take a '#' in a file name as the start of a fragment; fromLocalFile keeps
    // it in the path.
    const QUrl url = QUrl::fromLocalFile(path);
    // A sound or video that holds less than its header claims plays as far as its data goes.
    if (!kit::StringExtension::isImageType(path)) outcome.cutShort = media::Asset::forUrl(path)->isCutShort();
    // The last branch can count on a picture extension, because refusalOfName has already turned
    // away a path of none of the three kinds.
    if (kit::StringExtension::isVideoType(path)) {
        outcome.record = ZQReVideoEntity::createWithFileUrl(url, {}, {});
    } else if (kit::StringExtension::isAudioType(path)) {
        outcome.record = ZQReAudioEntity::createWithFileUrl(url);
    } else {
        auto picture = ZQReImageEntity::createWithFileUrl(url);
        // A picture that gave no pixels is decoded once more, only to tell why.
        if (picture->imagePix() == QStringLiteral("0x0")) {
            outcome.refusal = refusalOfPicture(path, &outcome.pictureSize);
            // If the second decode succeeds it gives no reason, yet the record still lacks a pixel
            // size; Damaged keeps the outcome from reading as a pass without a record.
            if (outcome.refusal == ImportRefusal::None) outcome.refusal = ImportRefusal::Damaged;
            return outcome;
        }
        outcome.record = picture;
    }
    return outcome;
}

// None gives an empty key. With no default label, a compiler that checks enum switches can point
// out a refusal added without a key.
QString reasonKey(ImportRefusal refusal) {
    switch (refusal) {
    case ImportRefusal::Missing: return QStringLiteral("import_refused_missing");
    case ImportRefusal::Empty: return QStringLiteral("import_refused_empty");
    case ImportRefusal::NotMedia: return QStringLiteral("import_refused_not_media");
    case ImportRefusal::Damaged: return QStringLiteral("import_refused_damaged");
    case ImportRefusal::Unsupported: return QStringLiteral("import_refused_unsupported");
    case ImportRefusal::TooLarge: return QStringLiteral("import_refused_too_large");
    case ImportRefusal::None: break;
    }
    return {};
}

namespace {

// "name: reason", the reason in the user's language; the name isolated, so that it cannot turn the reason.
QString nameAndReason(const QString& path, const QString& reason) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file name stays as
    // it is; chained arg() calls would replace it with the reason.
    return QStringLiteral("%1: %2").arg(kit::ShownName::ofPath(path), reason);
}

QString fileLine(const QString& path, const QString& reasonKey) {
    return nameAndReason(path, AppSettings::GetAppLang(reasonKey));
}

}  // namespace

QString refusalLine(const QString& path, ImportRefusal refusal, QSize pictureSize) {
    if (refusal != ImportRefusal::TooLarge) return fileLine(path, reasonKey(refusal));
    // isEmpty() holds for a default QSize, which is -1 by -1, as well as for a zero side, so an
    // unknown size gets the text without numbers.
    if (pictureSize.isEmpty()) return fileLine(path, QStringLiteral("import_refused_too_large_unknown"));
    // For a 40000x30000 picture {0} becomes 40000 and {1} becomes 30000. The numbers go in before
    // the name is joined on, so a "{0}" in a file name is left alone.
    return nameAndReason(path, AppSettings::GetAppLang(reasonKey(refusal))
                                   .replace(QLatin1String("{0}"), QString::number(pictureSize.width()))
                                   .replace(QLatin1String("{1}"), QString::number(pictureSize.height())));
}

QString cutShortLine(const QString& path) { return fileLine(path, QStringLiteral("import_cut_short")); }

}  // namespace ImportFileCheck
