// kit::StringExtension — the application's string helpers: durations, frame times and file sizes as
// display texts (locale-independent), tests of a path's media type by its extension, whether a path is a
// folder, a path's bare file name and the MD5 of a text. The media type tests and their extension lists
// are the engine's (StringExtension in Veltrane), so the application and the engine always agree on what a
// file is. Stateless; any thread.
#pragma once

#include "Veltrane/Utils/Category/StringExtension.h"

#include <QString>
#include <QStringList>

namespace kit::StringExtension {

// "HH:MM:SS" from seconds: each part truncated, at least two digits ("%02d").
QString convertDoubleDurationToString(double seconds);
// "HH:MM:SS.FF" where FF counts twentieths of a second (00 to 19).
QString convertDoubleToFrameString(double seconds);
// "%4.1f %@" with the value divided by 1024 while it is above 1024: "B", "KB", "MB", "GB", "TB".
QString convertDoubleFileSizeToString(double bytes);

using ::StringExtension::audioExtensions;  // "mp3", "caf", "wav", "aac", "aiff", "flac", "m4a"
using ::StringExtension::imageExtensions;  // "jpg", "jpeg", "png", "gif", "apng", "heic"
using ::StringExtension::videoExtensions;  // "mov", "mp4"

// The text after the last dot of the last path component; empty when there is none (or only a leading
// dot, as in a hidden file's name).
using ::StringExtension::pathExtension;
using ::StringExtension::isAudioType;
using ::StringExtension::isImageType;
using ::StringExtension::isVideoType;
// Something exists at the path and it is a folder.
bool isDirPath(const QString& path);
// The last path component without its extension ("/a/b/project.ve" → "project").
QString fileName(const QString& path);
// MD5 of the text's UTF-8 bytes, 32 lower-case hexadecimal digits.
QString md5(const QString& text);

}  // namespace kit::StringExtension
