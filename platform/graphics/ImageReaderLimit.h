// graphics::ImageReaderLimit — lets Qt's picture readers allocate every picture that PictureDecodeLimits
// allows. Qt refuses to decode a picture whose pixels would take more than its allocation limit (128 MB by
// default: a 48 MP photo, or a 20 MP PNG of 16 bits a channel, is over it), and that limit is one setting
// of the whole process; Qt keeps no limit per reader. So it is raised once, as the application starts or
// before the first picture is read, to what the largest picture the bounds allow takes in the deepest
// pixel format a Qt reader hands back, and never lowered (0, no limit, stays; a limit the user sets in
// QT_IMAGEIO_MAXALLOC wins over any set here, as Qt has it). Our own bounds are checked on each reader's
// stated size before it reads. Any thread.
#pragma once

#include "platform/graphics/PictureFileFormat.h"

namespace graphics::ImageReaderLimit {

// Megabytes (Qt's unit, 2^20 bytes) that a picture at `limits`' largest takes at `bytesPerPixel`.
int megabytesFor(const PictureDecodeLimits& limits, int bytesPerPixel);

// Raises Qt's allocation limit to what the default bounds need, once; later calls do nothing.
void ensure();

}  // namespace graphics::ImageReaderLimit
