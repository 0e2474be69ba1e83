#include "platform/graphics/HeifHevcDecoder.h"

#include <libde265/de265.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

namespace graphics {

namespace {

// Above the priority libheif gives its own decoders (100), so that this one decodes HEVC.
constexpr int kPriority = 110;
constexpr int kMaxWorkerThreads = 4;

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
    return "libde265 HEVC decoder, several threads";
}

int supports(heif_compression_format format) {
    return format == heif_compression_HEVC ? kPriority : 0;
}

heif_error newDecoder(void** decoder) {
    de265_decoder_context* context = de265_new_decoder();
    if (!context) return decoderError("no libde265 decoder");
    de265_start_worker_threads(context, HeifHevcDecoder::workerThreads());
    *decoder = context;
    return ok();
}

void freeDecoder(void* decoder) {
    de265_free_decoder(static_cast<de265_decoder_context*>(decoder));
}

// libheif hands the coded picture as NAL units each after its length in 4 bytes, big-endian.
heif_error pushData(void* decoder, const void* data, size_t size) {
    auto* context = static_cast<de265_decoder_context*>(decoder);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t at = 0;
    while (at < size) {
        if (size - at < 4) return invalidInput("NAL unit length cut short");
        const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 |
                              size_t(bytes[at + 2]) << 8 | size_t(bytes[at + 3]);
        at += 4;
        if (length > size - at || length > size_t(std::numeric_limits<int>::max()))
            return invalidInput("NAL unit longer than its data");
        if (!de265_isOK(de265_push_NAL(context, bytes + at, int(length), 0, nullptr)))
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

// The decoded planes copied into a heif_image, which libheif turns into RGB as it does its own decoder's.
heif_error copyPicture(const de265_image* picture, heif_image** out) {
    heif_chroma chroma{};
    if (!chromaOf(de265_get_chroma_format(picture), &chroma)) return decoderError("unknown chroma format");
    const bool mono = chroma == heif_chroma_monochrome;
    heif_image* image = nullptr;
    heif_error error =
        heif_image_create(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0),
                          mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr, chroma, &image);
    if (error.code != heif_error_Ok) return error;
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
    auto* context = static_cast<de265_decoder_context*>(decoder);
    *out = nullptr;
    // Everything was pushed: a decoder that still waits for data has had all it will get.
    de265_flush_data(context);
    int more = 1;
    while (more) {
        more = 0;
        const de265_error error = de265_decode(context, &more);
        if (const de265_image* picture = de265_get_next_picture(context)) {
            const heif_error copied = copyPicture(picture, out);
            de265_release_next_picture(context);
            return copied;
        }
        if (error != DE265_OK) return decoderError(de265_get_error_text(error));
    }
    return decoderError("libde265 gave no picture");
}

const heif_decoder_plugin kPlugin = {
    1,  // plugin_api_version
    &pluginName, nullptr, nullptr, &supports, &newDecoder, &freeDecoder, &pushData, &decodeImage,
    nullptr,  // set_strict_decoding (version 2)
    nullptr,  // id_name (version 3)
};

}  // namespace

const heif_decoder_plugin* HeifHevcDecoder::plugin() {
    return &kPlugin;
}

int HeifHevcDecoder::workerThreads() {
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxWorkerThreads);
}

}  // namespace graphics
