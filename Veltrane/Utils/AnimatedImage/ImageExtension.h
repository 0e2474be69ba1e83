// ImageExtension — the engine's picture helpers on QImage. `CGImage` answers the picture in the pixel
// format the engine draws with (ARGB32 premultiplied), or a null picture for a null one. Stateless; any
// thread.
#pragma once

#include <QImage>

namespace ImageExtension {

QImage CGImage(const QImage& image);

}  // namespace ImageExtension
