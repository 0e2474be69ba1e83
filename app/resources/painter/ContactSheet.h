// ContactSheet lays every picture of an ArtBook out on one PNG for review: one band per group, each
// picture in a cell over a mid-grey checker (so white, black and transparent art all show), with its
// name under it. Used by the painter's main; single-threaded.
#pragma once

#include "ArtBook.h"

namespace contactsheet {

bool write(const ArtBook& book, const QString& path);

}  // namespace contactsheet
