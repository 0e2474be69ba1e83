// TemplatePainter draws the pictures of the template catalogue: text-template backgrounds, previews
// and thumbnails; overlays for each frame ratio (the "169" and "43" forms) with their thumbnails; mask
// shapes and their icons; motion icons; and the filter and transition thumbnails.
//
// Filter and transition thumbnails: a thumbnail found in the "rendered" folder (<imageName>.png, 160 x 90,
// made at build time by vt_effect_thumbnails with the engine's real effects from the engine's sample
// pictures) is taken as it is; every other one is a stand-in drawn here on the CPU from the same sample
// pictures (fromImage.jpeg, toImage.jpeg), so that every catalogue name resolves wherever the effects
// could not render. Used by the painter's main; single-threaded.
#pragma once

#include "ArtBook.h"

#include <QJsonObject>
#include <QStringList>

namespace templatepainter {

struct SamplePictures {
    QImage from;          // the "from" picture of transition previews, 640 x 360
    QImage to;            // the "to" picture
    QString renderedDir;  // folder of effect thumbnails rendered by the real effects; may be empty
};

// Draws every picture the catalogue names; false on the first one that cannot be drawn or written.
// The names of the effect thumbnails drawn as stand-ins are appended to standIns.
bool paintAll(ArtBook& book, const QJsonObject& catalogue, const SamplePictures& samples, QString* error,
              QStringList* standIns);

}  // namespace templatepainter
