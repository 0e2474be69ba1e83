// IconPainter draws the application's interface images: icons with their "Hover" forms, buttons,
// badges, knobs, check marks, the track cards, the logo and the program icon. Every line icon comes
// from Glyphs in the palette's colours for the surface it sits on. Used by the painter's main.
#pragma once

#include "ArtBook.h"

namespace iconpainter {

// Draws every interface image into the book; false on the first image that cannot be written.
bool paintAll(ArtBook& book);

}  // namespace iconpainter
