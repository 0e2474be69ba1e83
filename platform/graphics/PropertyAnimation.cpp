/*
 * Sets a key path's text and parsed form together, so they agree.
 */
#include "platform/graphics/PropertyAnimation.h"

namespace graphics {

void PropertyAnimation::setKeyPath(const QString& keyPath) {
    keyPath_ = keyPath;
    parsedKeyPath_ = layerKeyPath(keyPath);
}

}  // namespace graphics
