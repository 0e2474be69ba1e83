// graphics::PictureFileFormat — which kind of picture a file holds, told from its first bytes (never from
// its name), and the bounds that every picture decoder here keeps to, so that an untrusted file cannot make
// us allocate without limit. Stateless; any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace graphics {

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Heic, Tiff, Bmp, Webp };

// The format whose signature `head` (the file's first bytes; 32 are plenty) starts with.
PictureFormat sniffPictureFormat(const QByteArray& head);
QString pictureFormatName(PictureFormat format);

// A PNG file that carries an animation control chunk before its image data (an APNG).
bool isAnimatedPng(const QByteArray& data);

// Bounds for decoding one file. A picture over them is refused with an error, never cut.
struct PictureDecodeLimits {
    int maxSide = 16384;                            // pixels, either side
    qint64 maxPixels = 64LL * 1024 * 1024;          // per frame
    int maxFrames = 2000;                           // frames of an animated picture
    qint64 maxDecodedBytes = 1024LL * 1024 * 1024;  // all frames of one file together, 4 bytes a pixel
    qint64 maxFileBytes = 512LL * 1024 * 1024;      // size of a file read from disk

    bool allows(int width, int height) const {
        return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
               qint64(width) * height <= maxPixels;
    }
};

}  // namespace graphics
