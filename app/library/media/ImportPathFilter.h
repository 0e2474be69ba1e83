// ImportPathFilter — which files the media library takes in: the extensions an import and a drop accept
// (every extension the program's kind tests know: video, audio and picture), and the path behind a list item
// (a file URL or a path string). Stateless; any thread.
#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace ImportPathFilter {

// Lower-case extensions a list import keeps: those of the video, audio and picture kinds.
const QStringList& listExtensions();
// Lower-case extensions a drop on the media library accepts: the same as a list import.
const QStringList& dropExtensions();
// A QUrl's local path, else the item as text.
QString pathOfItem(const QVariant& item);
// The items whose path has an extension of listExtensions() (compared in lower case), unchanged and in
// order.
QVariantList filterPathArray(const QVariantList& items);
// The items filterPathArray leaves out, unchanged and in order.
QVariantList refusedPathArray(const QVariantList& items);
// The paths a drop can use, in order: files with an extension of dropExtensions() (also those no longer
// there, which the import reports as missing) and existing folders. Whatever else exists at a path named
// like media (a pipe, a socket, a device) is left out: opening it could wait forever.
QStringList usableDropPaths(const QStringList& paths);

}  // namespace ImportPathFilter
