// ZQAVCommonUtil — the engine's shared media and picture helpers: class methods only, no shared state;
// any thread. (Grows with the image geometry, colour and picture-loading helpers.)
#pragma once

#include <QTransform>

#include <memory>

namespace media {
class Asset;
}

// (picture geometry, colour and loading)
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>

class ZQAVMainItem;
class ZQAVVideoItem;
class ZQAVPictureCache;
class ZQAVDrawnPictureStore;

class ZQAVCommonUtil {
  public:
    // The angle in radians that turns the first video track of `asset` upright, from its preferred
    // transform (a, b, c, d), translation ignored: (0, 1, -1, 0) → −π/2, (0, −1, 1, 0) → π/2,
    // (−1, 0, 0, −1) → π, anything else (identity included) and an asset without video → 0. A transform
    // that mirrors (a quarter turn with a reflection) is a left-right flip of the stored picture followed
    // by a turn, and answers that turn: (0, 1, 1, 0) → π/2, (0, −1, −1, 0) → −π/2, (1, 0, 0, −1) → π,
    // (−1, 0, 0, 1) → 0.
    static double fixVideoRotationFromVideoAsset(const std::shared_ptr<const media::Asset>& asset);
    // The same angle for a preferred transform.
    static double fixVideoRotationFromTransform(const QTransform& transform);
    // Whether the preferred transform of the first video track of `asset` mirrors the picture: one of the
    // four quarter-turn transforms with a reflection above. False for every other transform and for an
    // asset without video.
    static bool isVideoMirroredFromVideoAsset(const std::shared_ptr<const media::Asset>& asset);
    static bool isVideoMirroredFromTransform(const QTransform& transform);

    // ---- Picture geometry and colour. Pictures are values: each result is a new picture; a null
    // input (or a bitmap that cannot be made) gives a null picture. Any thread. ----

    // Photo motion: where to draw `image` inside `renderSize` `tween` seconds into the clip (capped at 2 s),
    // written to `frame` (y up, render-size coordinates). Codes 0...10 answer the input picture; 11 and 12
    // a rotated copy. Other codes are placed like 0.
    static QImage imageWithCGImage(const QImage& image, int64_t animationType, const QSizeF& renderSize,
                                   double tween, QRectF* frame);
    // The part of a main clip's frame its crop rectangle selects, clamped to the frame. A zero crop (or one
    // equal to the frame) gives the whole frame trimmed to multiples of 4. A zero default or scale size
    // counts as the frame's own size / as 1; a crop that misses the frame entirely gives the whole frame.
    static QImage cropImageWithCGImageRefConfigWithItem(const QImage& image, const ZQAVMainItem& item);
    // Rotated by `radians` (counter-clockwise as seen) into its bounding box, mirrored left-right and/or
    // top-bottom first.
    static QImage rotateCGImage(const QImage& image, double radians, bool flipOverHorizontalAxis,
                                bool verticalAxis);
    static QImage rotateImage(const QImage& image, double radians, bool flipOverHorizontalAxis, bool verticalAxis);
    // Colour adjustments through ZQAVFilterHelper, the same pixel size as the input. Should a filter make
    // no picture, the picture it was given is answered (a frame is never lost to an adjustment).
    static QImage imageWithWithImageRefSaturationBrightnessContrast(const QImage& image, double saturation,
                                                                   double brightness, double contrast);
    static QImage imageWithWithImageRefHue(const QImage& image, double hue);
    // Every colour adjustment of the clip in turn: saturation/brightness/contrast, hue, exposure, gamma
    // (as gamma × 0.5 + 1), highlight and shadow, vibrance, tint, sharpness and noise, vignette, disc blur.
    static QImage imageWithWithImageRefPaletteWithItem(const QImage& image, const ZQAVMainItem& item);
    // Scaled by `scale`, each side truncated and trimmed to a multiple of 4, drawn over black.
    static QImage scaleCGImageFromCGImageScale(const QImage& image, double scale);
    // The size that scaling a picture of `size` by `scale` gives (above); empty when nothing would be drawn.
    static QSize scaledSizeOfSize(const QSizeF& size, double scale);
    // Scaled to exactly `size` (truncated to whole pixels), drawn over black.
    static QImage scaleCGImageFromCGImageScaleSize(const QImage& image, const QSizeF& size);
    // "RRGGBB" (with or without "0x") → opaque colour; black when absent or unreadable.
    static QColor clorFromHexString(const QString& text);
    // `image` with `mask` drawn into `frame` (y up).
    static QImage inputImage(const QImage& image, const QImage& mask, const QRectF& frame);
    // Crop without scale size or frame-ratio correction: s = image width / default width on both axes,
    // every side trimmed to a multiple of 4.
    static QImage cropImageWithCGImageRefCropFrameImageWitdefaultSize(const QImage& image, const QRectF& cropFrame,
                                                                      const QSizeF& defaultSize);
    // The rectangle (y measured from the bottom) of `image`; the input for a zero or whole-picture rect.
    static QImage cropImageWithCGImageRefCropFrame(const QImage& image, const QRectF& cropFrame);
    // A picture of the image's size holding one 20-point round stroke from (100, 100) to (200, 200).
    static QImage keepImageSizeWithcropImage(const QImage& image, const QRectF& rect);
    static QImage getImageFromCGImageRef(const QImage& image);
    static double fixPhotoRotationFromPhotoUrl(const QString& url) { return (void)url, 0.0; }

    // ---- Picture loading, covers and the picture caches. The caches are process-wide, thread-safe and
    // bounded in bytes (ZQAVPictureCache, ZQAVDrawnPictureStore). ----

    // The first picture of a picture file; null when it cannot be read.
    static QImage createCGImageFromFile(const QString& path);
    // The picture of a picture file at the size it is drawn, decoded once for each size and shared.
    static ZQAVDrawnPictureStore& drawnPictures();
    // The cover the media library stored for a media file: <cover folder>/<md5 of the path>.jpg.
    static QImage createCGimageFromFistFile(const QString& mediaPath);
    static QString coverPathForFile(const QString& mediaPath);
    // The cover folder; by default <application support>/Morvella/cover.
    static void setImageTempPath(const QString& path);
    static QString imageTempPath();
    // Lowercase hexadecimal MD5 of the text's UTF-8 bytes / of raw bytes.
    static QString md5(const QString& text);
    static QString md5(const char* bytes, uint32_t length);
    // Writes the picture's pixel size as shown (0 x 0 when it cannot be read), read from the file's header
    // once and kept by file as it stands (ZQAVPictureFileKey: a file saved over is read anew); answers 0.
    static double loadImagePath(const QString& path, QSizeF* size);
    // The picture fitted to `size` by `defaultSize` (see the photo clip's fitting), from drawnPictures().
    static QImage getImageRefWith(const QString& path, const QSizeF& size, const QSizeF& defaultSize);
    // The clip's first frame fitted to `size`, kept in the scaled-picture cache.
    static QImage videoFirstThumbImageWithVideoItem(ZQAVVideoItem& item, const QSizeF& size);
    static void removeImagePath(const QString& path);
    static void removeVideoPath(const QString& path);
    static ZQAVPictureCache& pictureCache();
    static ZQAVPictureCache& scaledPictureCache();
};
