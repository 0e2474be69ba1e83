/*
 * Bridges pictures to the GL effects engine: a rendering call turns its input into premultiplied
 * RGBA bytes, has the engine fill an output bitmap and makes a picture from that. The result pairs
 * the picture with a flag that is true only when the engine drew it; otherwise it carries the
 * unchanged input, or a CPU-made fill for the background, where there is one to give. Calls that
 * render through the engine hold one class lock for their whole length, so they run one at a time
 * across threads.
 */
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

#include "ImageProcess/ZQImageProcess.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"
#include "Veltrane/Utils/Helper/ZQGLBitmapConversion.h"
#include "Veltrane/Utils/Helper/ZQGLFailureLog.h"
#include "Veltrane/Utils/ZQAVEditLog.h"

#include <QPainter>

#include <cmath>
#include <limits>
#include <new>

namespace {

using Bitmap = std::vector<uint8_t>;

// Whole pixels of a requested size; 0 when a side is not a usable 32-bit pixel count.
int32_t wholePixels(double side) {
    // Written as a negated test so that NaN, which fails every ordered comparison, also gives 0.
    // The upper bound must be checked before the cast, because converting a double outside the
    // range of int32_t is undefined. 1279.9 gives 1279 and 0.9 gives 0.
    if (!(side >= 1.0) || side > double(std::numeric_limits<int32_t>::max())) return 0;
    return int32_t(std::trunc(side));
}

// A result that leaves the frame as it was.
ZQGLImageResult unchanged(const QImage& frame) {
    return {frame, false};
}

// The engine's output as a picture; null when it did not render or the output cannot be read back.
QImage engineOutput(int32_t rendered, const Bitmap& output, const GLTransitionImageFormat& format) {
    if (rendered == 0) return {};
    return ZQOpenGLTransitionHelper::convertBitmapToDestinationWithPionter(output, format);
}

// The common ending for calls that hold their input as a QImage. A refused render and an output
// that cannot be turned into a picture are treated alike: `what` is logged and the fallback goes
// back with the flag false.
ZQGLImageResult fromEngine(int32_t rendered, const Bitmap& output, const GLTransitionImageFormat& format,
                           const QImage& fallback, const char* what) {
    QImage image = engineOutput(rendered, output, format);
    if (!image.isNull()) return {image, true};
    zqgl::logFailure(what);
    return unchanged(fallback);
}

}  // namespace

std::recursive_mutex& ZQOpenGLTransitionHelper::classLock() {
    // Recursive because calls nest: a transition holds the lock and then enters
    // convertBitmapToDestinationWithPionter, which takes it again, and a plain mutex would
    // deadlock there. The default destroyer of ZQGLDeferredReleaser takes it too, so a deferred
    // destruction cannot run in the middle of another thread's render.
    static std::recursive_mutex lock;
    return lock;
}

// ---- Start and stop ----

bool ZQOpenGLTransitionHelper::initDraw() {
    // Installed before the engine is started and whatever comes of that, so items have the
    // deferred releaser even when GPU effects are off.
    ZQAVGLHandleReleaser::setShared(ZQGLDeferredReleaser::sharedInstance());
    // The engine only takes the path as its go-ahead (its own log stays off), so a program that set no
    // OpenGL log path still gets a running engine.
    const QByteArray path = ZQAVEditLog::openGLPath().toUtf8();
    // With no path set, constData() still points at an empty C string rather than null. Only the
    // answer 1 counts as running.
    const bool running = ZQImageProcessInitialize(path.constData()) == 1;
    if (!running)
        ZQAVEditLog::EditLogW(QStringLiteral("OpenGL effects engine did not start: GPU effects are off"));
    return running;
}

// Stops the engine only; the shared releaser that initDraw installed stays in place.
void ZQOpenGLTransitionHelper::uninitDraw() {
    ZQImageProcessDeinitialize();
}

// ---- Handles ----

ZQOpenglHandle ZQOpenGLTransitionHelper::createGLTransitionWithTransitionType(uint32_t transitionId) {
    // A null handle is logged but still returned. renderBlurBackground tests for one itself, while
    // the transition and filter calls pass it on to the engine and go by the engine's answer.
    ZQOpenglHandle handle = ZQOpenglCreateTransition(transitionId);
    if (!handle) zqgl::logFailure("GPU transition handle not made");
    return handle;
}

ZQOpenglHandle ZQOpenGLTransitionHelper::createGLFilterWithFillterType(uint32_t filterId) {
    ZQOpenglHandle handle = ZQOpenglCreateFilter(filterId);
    if (!handle) zqgl::logFailure("GPU filter handle not made");
    return handle;
}

void ZQOpenGLTransitionHelper::destroyGLTransition(ZQOpenglHandle handle) {
    if (handle) ZQOpenglDestroyTransition(handle);
}

// Destroys at once, unlike the releaser's releaseFilter, which waits for open frames, so the
// caller must know that no frame still uses the handle.
void ZQOpenGLTransitionHelper::destroyGLFilter(ZQOpenglHandle handle) {
    if (!handle) return;
    std::lock_guard lock(classLock());
    ZQOpenglDestroyFilter(handle);
}

// ---- Rendering ----

ZQGLImageResult ZQOpenGLTransitionHelper::
    transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
        ZQOpenglHandle transition, std::span<const uint8_t> from, std::span<const uint8_t> to,
        double inputTime, double totalTime, QSizeF size) {
    std::lock_guard lock(classLock());
    const int32_t width = wholePixels(size.width()), height = wholePixels(size.height());
    if (width == 0 || height == 0) {
        zqgl::logFailure("GPU transition refused: empty size");
        return {};
    }
    const auto format = GLTransitionImageFormat::rgba(uint64_t(width), uint64_t(height));
    // The "from" bitmap as a picture is the unchanged frame; it exists only when it has the right length.
    auto fromPicture = [&] {
        // Converted only when called, so a frame that renders pays nothing for its fallback.
        return from.size() == format.totalBytes ? convertBitmapToDestinationWithPionter(from, format)
                                                : QImage();
    };
    // The engine gets bare pointers and a size, so the lengths have to be checked here: 1280x720
    // needs 1280 x 720 x 4 = 3686400 bytes in each span. When only `to` is wrong, the "from"
    // picture can still be returned.
    if (from.size() != format.totalBytes || to.size() != format.totalBytes) {
        zqgl::logFailure("GPU transition refused: bitmaps do not match the size");
        return unchanged(fromPicture());
    }
    try {
        Bitmap output(format.totalBytes);
        // The engine takes the total time before the current time, the reverse of this method's
        // parameters. Both are floats, so a swap would compile without complaint.
        const int32_t r = ZQOpenglTransitionFilter(transition, output.data(), width, height, 4, from.data(),
                                                   to.data(), float(totalTime), float(inputTime));
        QImage image = engineOutput(r, output, format);
        if (!image.isNull()) return {image, true};
    } catch (const std::bad_alloc&) {
    }
    // Reached when the engine refused, when its output gave no picture, or when an allocation
    // threw; the empty handler above lets that last case fall through to here.
    zqgl::logFailure("GPU transition not rendered");
    return unchanged(fromPicture());
}

ZQGLImageResult ZQOpenGLTransitionHelper::transitionWithGLTransitionInputImageTargetImageInputTimeTotalTime(
    ZQOpenglHandle transition, const QImage& inputImage, const QImage& targetImage, double inputTime,
    double totalTime) {
    std::lock_guard lock(classLock());
    if (inputImage.isNull()) return {};
    // The conversion below would stretch a target of another size to the input's, ignoring its
    // aspect, so a mismatch is turned away first. A null target is caught here too, since its size
    // is 0x0.
    if (targetImage.size() != inputImage.size()) {
        zqgl::logFailure("GPU transition refused: pictures of different sizes");
        return unchanged(inputImage);
    }
    const auto format =
        GLTransitionImageFormat::rgba(uint64_t(inputImage.width()), uint64_t(inputImage.height()));
    const auto from = convertSourceImageToBitmapRGBA(inputImage, format);
    const auto to = convertSourceImageToBitmapRGBA(targetImage, format);
    if (!from || !to) {
        zqgl::logFailure("GPU transition: pictures not converted");
        return unchanged(inputImage);
    }
    try {
        Bitmap output(format.totalBytes);
        const int32_t r =
            ZQOpenglTransitionFilter(transition, output.data(), inputImage.width(), inputImage.height(), 4,
                                     from->data(), to->data(), float(totalTime), float(inputTime));
        return fromEngine(r, output, format, inputImage, "GPU transition not rendered");
    } catch (const std::bad_alloc&) {
        zqgl::logFailure("GPU transition: out of memory");
        return unchanged(inputImage);
    }
}

ZQGLImageResult ZQOpenGLTransitionHelper::filterWithGLTransition(ZQOpenglHandle filter,
                                                                 const QImage& inputImage, float duration,
                                                                 float curTime) {
    std::lock_guard lock(classLock());
    if (inputImage.isNull()) return {};
    const auto format =
        GLTransitionImageFormat::rgba(uint64_t(inputImage.width()), uint64_t(inputImage.height()));
    const auto input = convertSourceImageToBitmapRGBA(inputImage, format);
    if (!input) {
        zqgl::logFailure("GPU filter: picture not converted");
        return unchanged(inputImage);
    }
    try {
        Bitmap output(format.totalBytes);
        // The duration again comes before the current time; here the method's own parameters
        // already stand in that order.
        const int32_t r = ZQOpenglFilter(filter, output.data(), inputImage.width(), inputImage.height(), 4,
                                         input->data(), duration, curTime);
        return fromEngine(r, output, format, inputImage, "GPU filter not rendered");
    } catch (const std::bad_alloc&) {
        zqgl::logFailure("GPU filter: out of memory");
        return unchanged(inputImage);
    }
}

ZQGLImageResult ZQOpenGLTransitionHelper::filterWithGLFileters(
    const QList<std::shared_ptr<ZQAVFilterItem>>& filters, const QImage& inputImage,
    const media::Time& compositionTime) {
    std::lock_guard lock(classLock());
    if (inputImage.isNull()) return {};
    std::vector<ZQGLEffectEntry> entries;
    for (const auto& item : filters) {
        if (!item) continue;
        const int64_t type = item->filterType();
        // Must come before the subtraction below: a type under 100 would wrap round to a huge
        // unsigned id. Items outside the GL range are passed over without a log line, so the list
        // may mix kinds.
        if (type < ZQAVFilterTypeGLFirst || type > ZQAVFilterTypeGLLast) continue;
        ZQGLEffectEntry entry{};
        // The engine's id is the item's type less 100, so a type of 105 would give 5.
        entry.id = uint32_t(type - 100);
        entry.kind = ZQGL_EFFECT_FILTER;
        entry.input = 0;
        entry.duration = float(item->timeRange().duration.seconds());
        // Time counted from the filter's own start: at 7.5 s in the composition, a filter that
        // starts at 5 s gets 2.5. It is not compared with the duration, so choosing the items that
        // apply at this moment is up to the caller.
        entry.time = float(compositionTime.seconds() - item->startTime().seconds());
        entries.push_back(entry);
    }
    // Having no GL filter is not a failure, so the picture goes back without a conversion or a log
    // line.
    if (entries.empty()) return unchanged(inputImage);

    const auto format =
        GLTransitionImageFormat::rgba(uint64_t(inputImage.width()), uint64_t(inputImage.height()));
    const auto input = convertSourceImageToBitmapRGBA(inputImage, format);
    if (!input) {
        zqgl::logFailure("GPU filters: picture not converted");
        return unchanged(inputImage);
    }
    try {
        std::vector<ZQGLEffectEntry*> list;
        // Pointers are taken only once `entries` has stopped growing, because a later push_back
        // could move its elements and leave the list dangling. The engine gets them in the order
        // of `filters`.
        for (auto& entry : entries) list.push_back(&entry);
        Bitmap output(format.totalBytes);
        const int32_t r = ZQOpenglEffect(list.data(), uint32_t(list.size()), output.data(),
                                         inputImage.width(), inputImage.height(), input->data(), nullptr);
        return fromEngine(r, output, format, inputImage, "GPU filters not rendered");
    } catch (const std::bad_alloc&) {
        zqgl::logFailure("GPU filters: out of memory");
        return unchanged(inputImage);
    }
}

ZQGLImageResult ZQOpenGLTransitionHelper::renderBlurBackground(ZQOpenglHandle background,
                                                               const QImage& inputImage, QSizeF size) {
    // These bitmaps last for this one call. The picture returned outlives them, because QImage
    // shares its pixels by reference count.
    ZQGLFillBitmaps once;
    return renderBlurBackground(background, inputImage, size, once);
}

ZQGLImageResult ZQOpenGLTransitionHelper::renderBlurBackground(ZQOpenglHandle background,
                                                               const QImage& inputImage, QSizeF size,
                                                               ZQGLFillBitmaps& kept) {
    std::lock_guard lock(classLock());
    const int32_t outWidth = wholePixels(size.width()), outHeight = wholePixels(size.height());
    if (outWidth == 0 || outHeight == 0) {
        zqgl::logFailure("background fill refused: empty size");
        return {};
    }
    const QSize outSize(outWidth, outHeight);
    // A missing picture is not logged as an engine failure; it simply gives black. The size had to
    // be checked first, because this fallback needs one as well.
    if (inputImage.isNull()) return unchanged(zqgl::fitOverBlack(inputImage, outSize));
    // Without a handle (no GL engine) the engine would refuse the call: the picture is not converted for it.
    if (!background) {
        zqgl::logFailure("background fill not rendered");
        return unchanged(zqgl::fitOverBlack(inputImage, outSize));
    }
    // Both spans look into vectors that `kept` owns. Input and output are separate vectors, so
    // asking for the second leaves the first valid, but the next input() or output() call may
    // invalidate its own span.
    const std::span<const uint8_t> input = kept.input(inputImage);
    const std::span<uint8_t> output = input.empty() ? std::span<uint8_t>() : kept.output(outSize);
    if (input.empty() || output.empty()) {
        zqgl::logFailure("background fill: picture not converted");
        return unchanged(zqgl::fitOverBlack(inputImage, outSize));
    }
    const int32_t r = ZQOpenglRenderBlurBackground(background, output.data(), outWidth, outHeight, 4,
                                                   input.data(), inputImage.width(), inputImage.height());
    // The picture is made only after a successful render, because the kept output bitmap may still
    // hold the previous frame's bytes, which would otherwise be shown as this frame's fill.
    QImage image = r != 0 ? kept.picture(outSize) : QImage();
    if (!image.isNull()) return {image, true};
    zqgl::logFailure("background fill not rendered");
    return unchanged(zqgl::fitOverBlack(inputImage, outSize));
}

std::optional<QImage> ZQOpenGLTransitionHelper::coreImageWithImageRef(const QImage& image, int64_t type) {
    // Both ends of the range are included; a type outside it never reaches ZQAVFilterHelper. No
    // class lock is taken, as the call does not go through the GL engine here.
    if (type < ZQAVFilterTypePhotoEffectProcess || type > ZQAVFilterTypeDroste) return std::nullopt;
    return ZQAVFilterHelper::filterImageWithType(image, type);
}

// ---- Conversions ----

std::optional<std::vector<uint8_t>> ZQOpenGLTransitionHelper::convertSourceImageToBitmapRGBA(
    const QImage& image, GLTransitionImageFormat format) {
    return zqgl::imageToRgba(image, format);
}

QImage ZQOpenGLTransitionHelper::convertBitmapToDestinationWithPionter(std::span<const uint8_t> bitmap,
                                                                       GLTransitionImageFormat format) {
    // Rendering calls already hold this lock when they come here; a call from another thread waits
    // until the running render has finished.
    std::lock_guard lock(classLock());
    return zqgl::rgbaToImage(bitmap, format);
}
