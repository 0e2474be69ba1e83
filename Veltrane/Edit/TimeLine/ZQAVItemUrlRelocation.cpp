/*
 * Points stored file locations at the present installation. relocatedUrl turns a local file URL
 * into a plain path, passes it to relocatedPath together with the documents folder and the
 * resource lookup, and makes a URL of the answer. relocatedPath chooses its case by marker text,
 * the bundle marker first, and returns the stored path when neither marker occurs.
 */
#include "Veltrane/Edit/TimeLine/ZQAVItemUrlRelocation.h"

#include "platform/core/Folders.h"
#include "platform/core/ResourceLocator.h"

#include <QStringList>

namespace ZQAVItemUrlRelocation {

namespace {

// Both markers are compared case-sensitively and may stand anywhere in the path.
const QString kBundleMarker = QStringLiteral("containers/Bundle/Application");
const QString kContainerMarker = QStringLiteral("var/mobile/Containers/Data/Application");

QStringList pathComponents(const QString& path) {
    QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The split drops the empty part before a leading slash, so the root is put back as a
    // component of its own.
    if (path.startsWith(QLatin1Char('/'))) components.prepend(QStringLiteral("/"));
    return components;
}

}  // namespace

QString containerIdentifier(const QString& path) {
    const QStringList components = pathComponents(path);
    QString current;
    QString previous;
    for (const QString& component : components) {
        current = component;
        // For "/var/mobile/Containers/Data/Application/AB12/Documents/a.mov" the loop stops at
        // AB12, because the component before it is "Application".
        if (previous.toLower().contains(QLatin1String("application"))) break;
        previous = component;
    }
    return current;
}

QString relocatedPath(const QString& storedPath, const QString& documentsPath,
                      const std::function<QString(const QString&)>& resourceNamed) {
    if (storedPath.contains(kBundleMarker)) {
        const QString name = storedPath.section(QLatin1Char('/'), -1);
        const QString found = resourceNamed ? resourceNamed(name) : QString();
        return found.isEmpty() ? storedPath : found;
    }
    if (storedPath.contains(kContainerMarker)) {
        const QString current = containerIdentifier(documentsPath);
        const QString stored = containerIdentifier(storedPath);
        // An empty or root identifier would rewrite the whole path; such a path keeps its text.
        if (current.isEmpty() || stored.isEmpty() || stored == QLatin1String("/")) return storedPath;
        QString path = storedPath;
        // With CD34 as the current identifier, ".../Application/AB12/Documents/a.mov" becomes
        // ".../Application/CD34/Documents/a.mov"; replace changes each occurrence of AB12 in the
        // path.
        return path.replace(stored, current);
    }
    return storedPath;
}

QUrl relocatedUrl(const QUrl& stored) {
    if (!stored.isLocalFile()) return stored;
    const QString path =
        relocatedPath(stored.toLocalFile(), core::Folders::documents(),
                      [](const QString& name) { return core::ResourceLocator::resource(name); });
    return QUrl::fromLocalFile(path);
}

}  // namespace ZQAVItemUrlRelocation
