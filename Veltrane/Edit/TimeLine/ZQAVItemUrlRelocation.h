// ZQAVItemUrlRelocation — where the file of an item read from a project now lies. Projects may come from
// an installation whose folders had other names: a resource of the application bundle is looked up again
// by its file name among the program's resources, and a file inside an application data container gets the
// current container's identifier in place of the stored one. Every other path stays as stored.
// Stateless; any thread.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace ZQAVItemUrlRelocation {

// The rule on plain paths. `documentsPath` is the user's documents folder; `resourceNamed` answers the
// path of a program resource by file name (empty when there is none). A bundle resource that no longer
// exists keeps its stored path, so the item still names the file it misses.
QString relocatedPath(const QString& storedPath, const QString& documentsPath,
                      const std::function<QString(const QString&)>& resourceNamed);

// The component that follows the first one whose lower-case form contains "application" (the last
// component when no earlier one does); empty for an empty path.
QString containerIdentifier(const QString& path);

// The rule on a stored URL, with the program's documents folder and resources (core::Folders,
// core::ResourceLocator). A URL that is not a local file stays as it is.
QUrl relocatedUrl(const QUrl& stored);

}  // namespace ZQAVItemUrlRelocation
