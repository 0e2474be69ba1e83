/*
 * Classifies paths by looking up the lower-cased result of `pathExtension` in fixed lists, which
 * are built on first use and then shared by reference.
 */
#include "Veltrane/Utils/Category/StringExtension.h"

namespace StringExtension {

const QStringList& videoExtensions() {
    static const QStringList list{"mov", "mp4"};
    return list;
}

const QStringList& audioExtensions() {
    static const QStringList list{"mp3", "caf", "wav", "aac", "aiff", "flac", "m4a"};
    return list;
}

const QStringList& imageExtensions() {
    static const QStringList list{"jpg", "jpeg", "png", "gif", "apng", "heic"};
    return list;
}

QString pathExtension(const QString& path) {
    // Trailing slashes go first, so "/a/clip.mp4/" still gives "mp4"; a lone "/" is kept.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/')) trimmed.chop(1);
    const QString name = trimmed.section('/', -1);
    // "a.tar.gz" gives "gz"; "clip." and a name without a dot give an empty string.
    const qsizetype dot = name.lastIndexOf('.');
    // A leading dot names a hidden file, not an extension.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// The lists are in lower case, so "A.MOV" matches only after lowering.
bool isVideoType(const QString& path) { return videoExtensions().contains(pathExtension(path).toLower()); }
bool isAudioType(const QString& path) { return audioExtensions().contains(pathExtension(path).toLower()); }
bool isImageType(const QString& path) { return imageExtensions().contains(pathExtension(path).toLower()); }

}  // namespace StringExtension
