// Stand-in thumbnails of the filters and transitions, drawn on the CPU from the engine's sample
// pictures by a named look ("mono", "blur", "wipe-r", "circle", ...). They show roughly what an
// effect does where the build could not render it with the real effects (vt_effect_thumbnails), and
// fix the thumbnail size both tools use. Pure functions.
#pragma once

#include <QImage>
#include <QString>

namespace effectthumbs {

inline constexpr int kWidth = 160;
inline constexpr int kHeight = 90;

// The picture under a filter look; an unknown look gives the picture unchanged.
QImage filterLook(const QImage& picture, const QString& look);
// The blend of two pictures half-way through a transition look; an unknown look gives a cross-fade.
QImage transitionLook(const QImage& from, const QImage& to, const QString& look);

}  // namespace effectthumbs
