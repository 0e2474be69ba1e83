/*
 * Sorts dragged paths by what a row of a given type can use. split runs each path through
 * isMediaFor and isPlaceholder, which combine an extension list with a test on the file system.
 * Template extensions must pass the stricter folder test, other extensions only need a regular
 * file. The lists are constants, so the functions keep no state between calls.
 */
#include "app/timeline/TrackDropRules.h"

#include "app/project/AppSettings.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace TrackDropRules {

namespace {
const QStringList kMain = {"mp4", "mov", "png", "jpg", "transition", "jpeg", "gif", "3gp", "heic"};
const QStringList kPip = {"png", "jpg", "mp4", "mov", "jpeg", "gif", "3gp", "heic"};
// Every sound the media library holds may go on the audio row, "m4a" and "caf" included.
const QStringList kAudio = {"mp3", "aac", "mp4", "mov", "wav", "aiff", "flac", "3gp", "m4a", "caf"};
const QStringList kText = {"txt"};
const QStringList kFilter = {"filter"};
const QStringList kOverlay = {"layer"};
const QStringList kNone = {};
const QStringList kPlaceholders = {"layer", "filter", "transition", "animation"};
// The extensions the catalogue gives its placeholder files.
const QStringList kTemplateExtensions = {"txt", "filter", "layer", "transition", "animation"};

// Resolves symbolic links in the folder part only, so two routes to the same folder compare equal.
// A folder that does not exist has no canonical path and falls back to the cleaned text.
QString canonicalFolder(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}
}  // namespace

const QStringList& supportFileTypes(uint32_t trackType) {
    switch (trackType) {
        case ZQTrackTypeVideo:
            return kMain;
        case ZQTrackTypePictureInPicture:
            return kPip;
        case ZQTrackTypeAudio:
            return kAudio;
        case ZQTrackTypeText:
            return kText;
        case ZQTrackTypeFilter:
            return kFilter;
        case ZQTrackTypeOverlay:
            return kOverlay;
        default:
            return kNone;
    }
}

const QStringList& otherSupportFileTypes() {
    return kPlaceholders;
}

QString lowerExtension(const QString& path) {
    // suffix() takes what follows the last dot, so "a.b.MP4" gives "mp4".
    return QFileInfo(path).suffix().toLower();
}

bool isRegularFile(const QString& path) {
    if (path.isEmpty()) return false;
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), error);
}

bool isPlaceholder(const QString& path) {
    // The cheap extension test comes first, so most media names never reach the folder comparison.
    if (!kTemplateExtensions.contains(lowerExtension(path)) || !isRegularFile(path)) return false;
    const QString folder = AppSettings::pathForSourceThumbDir();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonicalFolder(path) == (canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
}

int64_t templateType(const QString& path) {
    // "12-3.filter" gives "12" and then 12, "7a-1.layer" gives 7, and "abc.txt" has no leading
    // digits and gives 0. A number too large for 64 bits fails the conversion and also gives 0.
    const QString first = QFileInfo(path).completeBaseName().section(QLatin1Char('-'), 0, 0);
    // The leading digits, as an integer reading of the text would take them.
    qsizetype digits = 0;
    while (digits < first.size() && first[digits].isDigit()) ++digits;
    bool ok = false;
    const int64_t value = first.left(digits).toLongLong(&ok);
    return ok ? value : 0;
}

bool isMediaFor(const QString& path, uint32_t trackType) {
    const QString extension = lowerExtension(path);
    if (!supportFileTypes(trackType).contains(extension)) return false;
    return kTemplateExtensions.contains(extension) ? isPlaceholder(path) : isRegularFile(path);
}

Lists split(const QStringList& paths, uint32_t trackType) {
    Lists lists;
    for (const QString& path : paths) {
        const bool media = isMediaFor(path, trackType);
        // "txt" is not among kPlaceholders, so a text template is usable only on a text row, as
        // media. A filter template on a filter row lands in both lists but only once in usable.
        const bool placeholder = kPlaceholders.contains(lowerExtension(path)) && isPlaceholder(path);
        if (media) lists.media.append(path);
        if (placeholder) lists.placeholders.append(path);
        if (media || placeholder) lists.usable.append(path);
    }
    return lists;
}

}  // namespace TrackDropRules
