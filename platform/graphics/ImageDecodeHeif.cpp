#include "platform/graphics/ImageDecodeHeif.h"

#include "platform/graphics/HeifHevcDecoder.h"
#include "platform/graphics/HeifItemBoxes.h"
#include "platform/graphics/HeifStoredSizeCheck.h"

#include <libheif/heif.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace graphics {

namespace {

std::atomic<quint64> decodedSoFar{0};

DecodedImage failure(int code, const QString& message, QSize size = {}) {
    DecodedImage result;
    result.format = PictureFormat::Heic;
    result.error = core::Error(ImageDecode::kErrorDomain, code, message);
    result.size = size;
    return result;
}

QString messageOf(const heif_error& error) {
    return QString::fromUtf8(error.message ? error.message : "libheif error");
}

// libheif counts its users; one for the life of the process keeps its plugins loaded once.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        heif_init(nullptr);
        heif_register_decoder_plugin(HeifHevcDecoder::plugin());
    });
}

using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using Handle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;

// The file's primary picture, read from its boxes (nothing is decoded yet), with its size as shown; or why
// there is none. `data` must outlive it.
struct Primary {
    Context context{nullptr, &heif_context_free};
    Handle handle{nullptr, &heif_image_handle_release};
    QSize size;
    DecodedImage failure;

    bool ok() const { return handle != nullptr; }
};

Primary openPrimary(const QByteArray& data, const PictureDecodeLimits& limits) {
    initialiseOnce();
    Primary primary;
    primary.context.reset(heif_context_alloc());
    if (!primary.context) {
        primary.failure = failure(ImageDecode::Damaged, QStringLiteral("out of memory"));
        return primary;
    }
    heif_context_set_maximum_image_size_limit(primary.context.get(), limits.maxSide);

    heif_error error = heif_context_read_from_memory_without_copy(primary.context.get(), data.constData(),
                                                                  size_t(data.size()), nullptr);
    if (error.code != heif_error_Ok) {
        primary.failure =
            failure(error.subcode == heif_suberror_Security_limit_exceeded ? ImageDecode::TooLarge
                                                                           : ImageDecode::Damaged,
                    QStringLiteral("unusable HEIC file: %1").arg(messageOf(error)));
        return primary;
    }
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(primary.context.get(), &rawHandle);
    Handle handle(rawHandle, &heif_image_handle_release);
    if (error.code != heif_error_Ok || !handle) {
        primary.failure = failure(ImageDecode::Damaged,
                                  QStringLiteral("HEIC file without a picture: %1").arg(messageOf(error)));
        return primary;
    }
    // libheif states the size with the file's rotation and cropping applied, as its decode gives it.
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0) {
        primary.failure =
            failure(ImageDecode::Damaged,
                    QStringLiteral("damaged HEIC picture: its header gives it no size (%1 x %2)")
                        .arg(width)
                        .arg(height));
        return primary;
    }
    if (!limits.allows(width, height)) {
        primary.failure =
            failure(ImageDecode::TooLarge,
                    QStringLiteral("HEIC picture of %1 x %2 is too large").arg(width).arg(height),
                    QSize(width, height));
        return primary;
    }
    // The stream decides what a decoder allocates: it must be the picture the header describes.
    heif_item_id id = 0;
    const std::optional<HeifItemBoxes> boxes = HeifItemBoxes::read(data);
    if (!boxes || heif_context_get_primary_image_ID(primary.context.get(), &id).code != heif_error_Ok) {
        primary.failure =
            failure(ImageDecode::Damaged, QStringLiteral("damaged HEIC file: unreadable boxes"));
        return primary;
    }
    const QString mismatch = HeifStoredSizeCheck::mismatch(*boxes, id, limits);
    if (!mismatch.isEmpty()) {
        primary.failure =
            failure(ImageDecode::Damaged, QStringLiteral("damaged HEIC picture: %1").arg(mismatch));
        return primary;
    }
    primary.handle = std::move(handle);
    primary.size = QSize(width, height);
    return primary;
}

}  // namespace

PictureInfo ImageDecodeHeif::readInfo(const QByteArray& data, const PictureDecodeLimits& limits) {
    const Primary primary = openPrimary(data, limits);
    PictureInfo info;
    info.format = PictureFormat::Heic;
    info.size = primary.ok() ? primary.size : primary.failure.size;
    info.error = primary.failure.error;
    return info;
}

quint64 ImageDecodeHeif::decodesStarted() {
    return decodedSoFar.load();
}

DecodedImage ImageDecodeHeif::decode(const QByteArray& data, const PictureDecodeLimits& limits) {
    const Primary primary = openPrimary(data, limits);
    if (!primary.ok()) return primary.failure;

    // A grid's tiles are decoded side by side on libheif's threads, one a usable core, each tile on one
    // thread; a whole picture on this thread, on several.
    heif_context_set_max_decoding_threads(primary.context.get(), HeifHevcDecoder::usableCores());
    const HeifHevcDecoder::WholePictureScope wholePicture;
    heif_image* rawImage = nullptr;
    decodedSoFar.fetch_add(1);
    const heif_error error = heif_decode_image(primary.handle.get(), &rawImage, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, nullptr);
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, &heif_image_release);
    if (error.code != heif_error_Ok || !image)
        return failure(ImageDecode::Damaged,
                       QStringLiteral("damaged HEIC picture: %1").arg(messageOf(error)));

    // The decoded size already has the file's rotation applied.
    const int outWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int outHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!pixels || !limits.allows(outWidth, outHeight) || stride < outWidth * 4)
        return failure(ImageDecode::Damaged, QStringLiteral("damaged HEIC picture"));

    // libheif's pixels are read in place and converted once, into the picture handed out; they go with
    // the view.
    const QImage view(
        pixels, outWidth, outHeight, stride, QImage::Format_RGBA8888,
        [](void* decoded) { heif_image_release(static_cast<heif_image*>(decoded)); }, image.release());
    DecodedImage result;
    result.format = PictureFormat::Heic;
    result.size = QSize(outWidth, outHeight);
    result.image = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.image.isNull()) return failure(ImageDecode::TooLarge, QStringLiteral("out of memory"));
    return result;
}

}  // namespace graphics
