// graphics::PropertyAnimation — an animation of one key path of a layer ("position", "opacity",
// "transform.scale", "transform.rotation.z", "backgroundColor", "contents", "colors" …; see LayerKeyPath).
// An unknown key path, or values of the wrong type for it, make the animation change nothing. Threads as for
// Animation.
#pragma once

#include "platform/graphics/Animation.h"

#include <QString>

namespace graphics {

class PropertyAnimation : public Animation {
  public:
    QString keyPath() const { return keyPath_; }
    void setKeyPath(const QString& keyPath);
    LayerKeyPath parsedKeyPath() const { return parsedKeyPath_; }

  protected:
    explicit PropertyAnimation(const QString& keyPath) { setKeyPath(keyPath); }
    PropertyAnimation(const PropertyAnimation&) = default;

  private:
    QString keyPath_;
    LayerKeyPath parsedKeyPath_ = LayerKeyPath::Unknown;
};

}  // namespace graphics
