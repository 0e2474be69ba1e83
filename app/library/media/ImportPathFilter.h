// ImportPathFilter — which files the media library takes in: the extensions a list import accepts, the
// extensions a drop on the library accepts, and the path behind a list item (a file URL or a path string).
// Stateless; any thread.
#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace ImportPathFilter {

// Lower-case extensions a list import keeps; "3gp" passes although no kind knows it.
const QStringList& listExtensions();
// Lower-case extensions a drop on the media library accepts.
const QStringList& dropExtensions();
// A QUrl's local path, else the item as text.
QString pathOfItem(const QVariant& item);
// The items whose path has an extension of listExtensions() (compared in lower case), unchanged and in
// order.
QVariantList filterPathArray(const QVariantList& items);
// The paths a drop can use, in order: files with an extension of dropExtensions() and existing folders.
QStringList usableDropPaths(const QStringList& paths);

}  // namespace ImportPathFilter
