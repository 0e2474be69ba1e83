// ZQOpenGLTransitionHelper — the engine's door to the OpenGL effects engine (ImageProcess): starts and
// stops it, creates and destroys its transition and filter handles, and runs the GPU transitions, the GPU
// filters and the background fill on pictures for the compositors. Pictures cross to the engine as RGBA
// bitmaps (see below); results come back as QImage::Format_ARGB32_Premultiplied pictures.
//
// Class methods only, no state of its own. Any thread may call it: the rendering calls and destroyGLFilter
// run under one recursive class lock, so the GPU work of every compositor goes through one call at a time.
// A handle belongs to whoever created it until it is destroyed; compositors hand handles they give up to
// ZQGLDeferredReleaser, which destroys them once no frame uses them.
//
// Failures never leave a frame undefined: when the engine cannot render (not started, no display, a null
// handle, mismatched sizes) each rendering call answers the unchanged frame with `rendered` false and
// writes a (rate-limited) WARN line to the edit log, and returns at once.
//
// RGBA bitmap: width x height pixels, bytes R, G, B, A, 8 bits each, alpha premultiplied, rows of exactly
// width x 4 bytes with no gap, first row = top row of the picture.
#pragma once

#include "Veltrane/Utils/Helper/ZQAVTransitionHelper.h"
#include "Veltrane/Utils/Helper/ZQGLDeferredReleaser.h"
#include "Veltrane/Utils/Helper/ZQGLFillBitmaps.h"
#include "platform/media/Time.h"

#include <QImage>
#include <QList>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class ZQAVFilterItem;

// Describes one RGBA bitmap.
struct GLTransitionImageFormat {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t bytesPerRow = 0;  // width x 4
    uint64_t totalBytes = 0;   // bytesPerRow x height

    static GLTransitionImageFormat rgba(uint64_t width, uint64_t height) {
        return {width, height, width * 4, width * 4 * height};
    }
    bool isValid() const {
        return width > 0 && height > 0 && bytesPerRow == width * 4 && totalBytes == bytesPerRow * height;
    }
};

// A rendering call's answer. `image` is defined whenever the call's input was: the effect's picture when
// `rendered`, else the unchanged frame (the input, the "from" picture, or for the background fill the
// input fitted over black at the asked size).
struct ZQGLImageResult {
    QImage image;
    bool rendered = false;
};

class ZQOpenGLTransitionHelper : public ZQAVTransitionHelper {
  public:
    // ---- Engine start and stop ----

    // Starts the engine (with the OpenGL log path, or logging off when none is set) and installs the
    // shared ZQGLDeferredReleaser as the items' handle releaser. Answers whether the engine runs.
    static bool initDraw();
    // Stops the engine; it cannot be started again in this process.
    static void uninitDraw();

    // ---- Handles ----

    // GPU transition 1 to 59 / filter 1 to 28; nullptr when the engine refuses (bad id, not running).
    static ZQOpenglHandle createGLTransitionWithTransitionType(uint32_t transitionId);
    static ZQOpenglHandle createGLFilterWithFillterType(uint32_t filterId);
    // Destroy at once (nullptr allowed). Only for a handle no frame can be using; otherwise give it to
    // ZQGLDeferredReleaser.
    static void destroyGLTransition(ZQOpenglHandle handle);
    static void destroyGLFilter(ZQOpenglHandle handle);

    // ---- Rendering ----

    // Transition over two RGBA bitmaps of `size` (truncated to whole pixels); each span must hold exactly
    // width x 4 x height bytes or the call is refused. Unchanged frame: the "from" bitmap as a picture.
    static ZQGLImageResult
    transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
        ZQOpenglHandle transition, std::span<const uint8_t> from, std::span<const uint8_t> to,
        double inputTime, double totalTime, QSizeF size);

    // Transition between two pictures of the same pixel size (refused otherwise); result of the "from"
    // picture's size. Unchanged frame: `inputImage`.
    static ZQGLImageResult transitionWithGLTransitionInputImageTargetImageInputTimeTotalTime(
        ZQOpenglHandle transition, const QImage& inputImage, const QImage& targetImage, double inputTime,
        double totalTime);

    // One GPU filter over `inputImage` (animated by duration and current time, seconds).
    static ZQGLImageResult filterWithGLTransition(ZQOpenglHandle filter, const QImage& inputImage,
                                                  float duration, float curTime);

    // Every GPU filter item (filterType 101 to 128) in list order, as one chain, at `compositionTime`.
    // Items with other codes are left out; an empty list answers the unchanged frame, rendered false.
    static ZQGLImageResult filterWithGLFileters(const QList<std::shared_ptr<ZQAVFilterItem>>& filters,
                                                const QImage& inputImage, const media::Time& compositionTime);

    // Background fill: `inputImage` fitted, aspect kept and centred, into `size` over the background of
    // the handle's kind (ZQOpenglCreateBlurBackground). On failure: the CPU fit over black at `size`.
    static ZQGLImageResult renderBlurBackground(ZQOpenglHandle background, const QImage& inputImage,
                                                QSizeF size);
    // The same through the bitmaps a compositor keeps from frame to frame (used under its own lock), so
    // that a fill of the last fill's sizes writes into the same memory.
    static ZQGLImageResult renderBlurBackground(ZQOpenglHandle background, const QImage& inputImage,
                                                QSizeF size, ZQGLFillBitmaps& kept);

    // The CPU filter of code 1 to 26 (ZQAVFilterHelper); nothing for other codes or a null picture.
    static std::optional<QImage> coreImageWithImageRef(const QImage& image, int64_t type);

    // ---- Conversions ----

    // The picture drawn into a new RGBA bitmap of the format's size (scaled when it differs). Nothing for a
    // null picture or an invalid format.
    static std::optional<std::vector<uint8_t>> convertSourceImageToBitmapRGBA(const QImage& image,
                                                                              GLTransitionImageFormat format);
    // A picture (own pixels) from an RGBA bitmap; null when the format is invalid or `bitmap` is shorter
    // than its total bytes.
    static QImage convertBitmapToDestinationWithPionter(std::span<const uint8_t> bitmap,
                                                        GLTransitionImageFormat format);

    // The class lock, for callers that must keep a handle's use and destruction apart.
    static std::recursive_mutex& classLock();
};
