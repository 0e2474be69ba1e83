/*
 * One table holds registered and loaded images alike, so registering a name also replaces an image
 * loaded earlier, and forgetting it makes the next lookup load the resource again.
 */
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"

#include "platform/core/ResourceLocator.h"

#include <QHash>

namespace {

QHash<QString, QPixmap>& registered() {
    static QHash<QString, QPixmap> images;
    return images;
}

}  // namespace

QPixmap ZQImageLibrary::imageNamed(const QString& name) {
    if (name.isEmpty()) return {};
    const auto found = registered().constFind(name);
    if (found != registered().constEnd()) return *found;
    const QString path = core::ResourceLocator::imagePath(name);
    if (path.isEmpty()) return {};
    QPixmap image(path);
    // A failed load is not kept, so the next call tries again.
    if (!image.isNull()) registered().insert(name, image);
    return image;
}

void ZQImageLibrary::registerImage(const QString& name, const QPixmap& image) {
    if (image.isNull())
        registered().remove(name);
    else
        registered().insert(name, image);
}
