#include "platform/graphics/HeifHevcDecoder.h"

#include "platform/graphics/HevcPictureSize.h"

#include <libde265/de265.h>
#include <libheif/heif_plugin.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

namespace graphics {

namespace {

// Above the priority libheif gives its own decoders (100), so that this one decodes HEVC.
constexpr int kPriority = 110;
constexpr char kId[] = "vt-libde265-threads";
constexpr int kMaxWorkerThreads = 4;

std::atomic<std::uint64_t> decodersByThreads[kMaxWorkerThreads + 1];
// Set while a whole picture is decoded on this thread (WholePictureScope).
thread_local bool decodingWholePicture = false;

// One picture's decode: libde265's context, and the size the stream's parameter sets gave so far.
struct Decoder {
    de265_decoder_context* context = nullptr;
    bool strict = false;
    std::optional<HevcPictureSize> streamSize;
};

heif_error ok() {
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

heif_error decoderError(const char* message) {
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

heif_error invalidInput(const char* message) {
    return {heif_error_Invalid_input, heif_suberror_Unspecified, message};
}

const char* pluginName() {
    return "libde265 HEVC decoder, threads by the usable cores";
}

int supports(heif_compression_format format) {
    return format == heif_compression_HEVC ? kPriority : 0;
}

heif_error newDecoderWithThreads(void** decoder, int threads) {
    auto owned = std::make_unique<Decoder>();
    owned->context = de265_new_decoder();
    if (!owned->context) return decoderError("no libde265 decoder");
    // libde265 decodes on the caller's thread when it starts none.
    if (threads > 1) de265_start_worker_threads(owned->context, threads);
    decodersByThreads[std::clamp(threads, 0, kMaxWorkerThreads)].fetch_add(1);
    *decoder = owned.release();
    return ok();
}

// A decoder made on a thread that is not decoding a whole picture decodes one of a grid's tiles: libheif
// runs those on threads of its own, side by side.
heif_error newDecoder(void** decoder) {
    return newDecoderWithThreads(
        decoder, HeifHevcDecoder::workerThreadsFor(HeifHevcDecoder::usableCores(), !decodingWholePicture));
}

void freeDecoder(void* decoder) {
    auto* owned = static_cast<Decoder*>(decoder);
    de265_free_decoder(owned->context);
    delete owned;
}

void setStrictDecoding(void* decoder, int strict) {
    static_cast<Decoder*>(decoder)->strict = strict != 0;
}

// A stream whose parameter sets code its pictures at one size and then another is not the picture its
// header (checked against the first) describes.
bool keepsOneSize(Decoder* decoder, const uint8_t* nal, size_t size) {
    if (!HevcPictureSize::isSequenceParameterSet(nal, size)) return true;
    const std::optional<HevcPictureSize> found = HevcPictureSize::fromSequenceParameterSet(nal, size);
    if (!found) return true;  // libde265 judges what it cannot use
    if (!decoder->streamSize) {
        decoder->streamSize = found;
        return true;
    }
    return decoder->streamSize->codedWidth == found->codedWidth &&
           decoder->streamSize->codedHeight == found->codedHeight &&
           decoder->streamSize->shownWidth == found->shownWidth &&
           decoder->streamSize->shownHeight == found->shownHeight;
}

// libheif hands the coded picture as NAL units each after its length in 4 bytes, big-endian.
heif_error pushData(void* decoder, const void* data, size_t size) {
    auto* owned = static_cast<Decoder*>(decoder);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t at = 0;
    while (at < size) {
        if (size - at < 4) return invalidInput("NAL unit length cut short");
        const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                              size_t(bytes[at + 2]) << 8 | size_t(bytes[at + 3]);
        at += 4;
        if (length > size - at || length > size_t(std::numeric_limits<int>::max()))
            return invalidInput("NAL unit longer than its data");
        if (!keepsOneSize(owned, bytes + at, length))
            return invalidInput("the stream's parameter sets give its pictures two sizes");
        if (!de265_isOK(de265_push_NAL(owned->context, bytes + at, int(length), 0, nullptr)))
            return decoderError("libde265 took no NAL unit");
        at += length;
    }
    return ok();
}

bool chromaOf(de265_chroma chroma, heif_chroma* out) {
    switch (chroma) {
        case de265_chroma_mono:
            *out = heif_chroma_monochrome;
            return true;
        case de265_chroma_420:
            *out = heif_chroma_420;
            return true;
        case de265_chroma_422:
            *out = heif_chroma_422;
            return true;
        case de265_chroma_444:
            *out = heif_chroma_444;
            return true;
    }
    return false;
}

// The stream's own colour description (range, matrix, primaries, transfer) as the picture's nclx profile:
// libheif converts to RGB by it where the file has no colour box, as it does with its own decoder's
// pictures. A value the profile cannot hold is a warning, or an error when decoding strictly.
heif_error describeColours(const de265_image* picture, bool strict, heif_image* image) {
    std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> nclx(
        heif_nclx_color_profile_alloc(), &heif_nclx_color_profile_free);
    if (!nclx) return decoderError("no room for the colour description");
    const heif_error set[] = {
        heif_nclx_color_profile_set_color_primaries(nclx.get(),
                                                    uint16_t(de265_get_image_colour_primaries(picture))),
        heif_nclx_color_profile_set_transfer_characteristics(
            nclx.get(), uint16_t(de265_get_image_transfer_characteristics(picture))),
        heif_nclx_color_profile_set_matrix_coefficients(
            nclx.get(), uint16_t(de265_get_image_matrix_coefficients(picture))),
    };
    for (const heif_error& error : set) {
        if (error.code == heif_error_Ok) continue;
        if (strict) return error;
        heif_image_add_decoding_warning(image, error);
    }
    nclx->full_range_flag = de265_get_image_full_range_flag(picture) ? 1 : 0;
    return heif_image_set_nclx_color_profile(image, nclx.get());
}

// The decoded planes copied into a heif_image, which libheif turns into RGB as it does its own decoder's.
heif_error copyPicture(const de265_image* picture, bool strict, heif_image** out) {
    heif_chroma chroma{};
    if (!chromaOf(de265_get_chroma_format(picture), &chroma)) return decoderError("unknown chroma format");
    const bool mono = chroma == heif_chroma_monochrome;
    heif_image* image = nullptr;
    heif_error error =
        heif_image_create(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0),
                          mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr, chroma, &image);
    if (error.code != heif_error_Ok) return error;
    error = describeColours(picture, strict, image);
    if (error.code != heif_error_Ok) {
        heif_image_release(image);
        return error;
    }
    const heif_channel channels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (int plane = 0; plane < (mono ? 1 : 3); ++plane) {
        const int width = de265_get_image_width(picture, plane);
        const int height = de265_get_image_height(picture, plane);
        const int bits = de265_get_bits_per_pixel(picture, plane);
        int inStride = 0;
        const uint8_t* in = de265_get_image_plane(picture, plane, &inStride);
        const size_t rowBytes = size_t(std::max(width, 0)) * size_t((bits + 7) / 8);
        if (!in || width <= 0 || height <= 0 || bits <= 0 || bits > 16 || size_t(inStride) < rowBytes) {
            heif_image_release(image);
            return decoderError("libde265 gave an unusable picture");
        }
        error = heif_image_add_plane(image, channels[plane], width, height, bits);
        int outStride = 0;
        uint8_t* outPlane =
            error.code == heif_error_Ok ? heif_image_get_plane(image, channels[plane], &outStride) : nullptr;
        if (!outPlane || size_t(outStride) < rowBytes) {
            heif_image_release(image);
            return error.code != heif_error_Ok ? error : decoderError("no room for the picture");
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(outPlane + size_t(y) * size_t(outStride), in + size_t(y) * size_t(inStride),
                        rowBytes);
    }
    *out = image;
    return ok();
}

heif_error decodeImage(void* decoder, heif_image** out) {
    auto* owned = static_cast<Decoder*>(decoder);
    *out = nullptr;
    // Everything was pushed: a decoder that still waits for data has had all it will get.
    de265_flush_data(owned->context);
    int more = 1;
    while (more) {
        more = 0;
        const de265_error error = de265_decode(owned->context, &more);
        if (const de265_image* picture = de265_get_next_picture(owned->context)) {
            const heif_error copied = copyPicture(picture, owned->strict, out);
            de265_release_next_picture(owned->context);
            return copied;
        }
        if (error != DE265_OK) return decoderError(de265_get_error_text(error));
    }
    return decoderError("libde265 gave no picture");
}

const heif_decoder_plugin kPlugin = {
    .plugin_api_version = 3,  // names itself (id_name)
    .get_plugin_name = &pluginName,
    .init_plugin = nullptr,
    .deinit_plugin = nullptr,
    .does_support_format = &supports,
    .new_decoder = &newDecoder,
    .free_decoder = &freeDecoder,
    .push_data = &pushData,
    .decode_image = &decodeImage,
    .set_strict_decoding = &setStrictDecoding,
    .id_name = kId,
};

}  // namespace

const heif_decoder_plugin* HeifHevcDecoder::plugin() {
    return &kPlugin;
}

HeifHevcDecoder::WholePictureScope::WholePictureScope() : outer_(decodingWholePicture) {
    decodingWholePicture = true;
}

HeifHevcDecoder::WholePictureScope::~WholePictureScope() {
    decodingWholePicture = outer_;
}

int HeifHevcDecoder::workerThreadsFor(int usableCores, bool tileOfGrid) {
    // libheif decodes a grid's tiles side by side, as many at once as there are usable cores.
    if (tileOfGrid) return 1;
    return std::clamp(usableCores, 1, kMaxWorkerThreads);
}

int HeifHevcDecoder::usableCores() {
    // The cores this process may run on (taskset, a container's CPU set), not the machine's.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0)
        return std::max(int(std::thread::hardware_concurrency()), 1);
    return std::max(CPU_COUNT(&cores), 1);
}

std::uint64_t HeifHevcDecoder::decodersStarted(int threads) {
    return threads < 0 || threads > kMaxWorkerThreads ? 0 : decodersByThreads[threads].load();
}

}  // namespace graphics
