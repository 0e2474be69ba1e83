// StringExtension — tests on a file path by its extension (the text after the last dot of the last path
// component, compared after lower-casing). The application's tools kit answers with these same functions.
// The tests never look at the file.
#pragma once

#include <QString>
#include <QStringList>

namespace StringExtension {

const QStringList& videoExtensions();  // "mov", "mp4"
const QStringList& audioExtensions();  // "mp3", "caf", "wav", "aac", "aiff", "flac", "m4a"
const QStringList& imageExtensions();  // "jpg", "jpeg", "png", "gif", "apng", "heic"

QString pathExtension(const QString& path);
bool isVideoType(const QString& path);
bool isAudioType(const QString& path);
bool isImageType(const QString& path);

}  // namespace StringExtension
