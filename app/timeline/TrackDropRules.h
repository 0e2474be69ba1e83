// TrackDropRules — what a timeline row takes from a drag of file names, without widgets. A row takes as
// its own drops the extensions of its type (supportFileTypes) and recognises the library's template
// placeholders of every type (otherSupportFileTypes); extensions compare lower-cased.
//
// Only what can be read safely counts: a media name must be an existing regular file (a FIFO or a device
// named "x.mp4" would block the probe), and a template name must be a placeholder file inside the
// library's "srcthumb" folder — a "txt" or "layer" file from anywhere else is no template. The template
// type is the number before the first "-" of the name (0 when there is none).
//
// Main thread (the placeholder folder comes from AppSettings); the file tests touch the file system.
#pragma once

#include "app/project/ZQTrackType.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace TrackDropRules {

const QStringList& supportFileTypes(uint32_t trackType);
const QStringList& otherSupportFileTypes();

QString lowerExtension(const QString& path);
// An existing regular file (symbolic links followed).
bool isRegularFile(const QString& path);
// A placeholder: a template extension and a regular file directly inside the "srcthumb" folder.
bool isPlaceholder(const QString& path);
// The type a placeholder's name gives: the integer before the first "-" of the base name; 0 when none.
int64_t templateType(const QString& path);

// Whether the path may be dropped on a row of the type as one of its own: its extension is the row's,
// and it is a readable file (a placeholder, for the template extensions).
bool isMediaFor(const QString& path, uint32_t trackType);

struct Lists {
    QStringList usable;        // in order: media of the row or placeholders
    QStringList media;         // the row's own drops
    QStringList placeholders;  // library templates
};
Lists split(const QStringList& paths, uint32_t trackType);

}  // namespace TrackDropRules
