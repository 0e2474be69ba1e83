// HEIC files made inside the tests: pictures encoded by libheif with a chosen colour description, with or
// without a colour box; and grids of tiles written box by box around one encoded tile (libheif here writes
// no grids), where each tile's stated size may be made to lie. Also libheif's own decode of a file, with its
// built-in HEVC decoder, to hold ours against.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtEndian>

#include <libheif/heif.h>

#include <memory>
#include <optional>

namespace heicfiles {

using Image = std::unique_ptr<heif_image, decltype(&heif_image_release)>;

// How a test picture's HEVC describes its colours (ITU-T H.273 codes).
struct Colours {
    int matrix = 6;     // 1: BT.709, 6: BT.601
    int primaries = 6;  // 1: BT.709, 6: BT.601
    int transfer = 6;   // 1: BT.709, 6: BT.601
    bool fullRange = true;
    bool colourBox = true;  // an nclx colour box beside the stream's own description
};

// The file libheif writes of `context`; empty when it cannot.
inline QByteArray writtenBytes(heif_context* context) {
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    if (heif_context_write(context, &writer, &bytes).code != heif_error_Ok) return {};
    return bytes;
}

inline Image rgbImageOf(const QImage& picture) {
    Image image(nullptr, &heif_image_release);
    heif_image* raw = nullptr;
    if (heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          &raw)
            .code != heif_error_Ok)
        return image;
    image.reset(raw);
    heif_image_add_plane(raw, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            uint8_t* at = plane + qsizetype(y) * stride + x * 3;
            at[0] = uint8_t(qRed(pixel)), at[1] = uint8_t(qGreen(pixel)), at[2] = uint8_t(qBlue(pixel));
        }
    return image;
}

// `picture` as a HEIC whose stream (its VUI) and, if asked, colour box describe its colours as `colours`
// says; empty when libheif cannot encode it.
inline QByteArray encodedHeic(const QImage& picture, const Colours& colours = {}) {
    const Image image = rgbImageOf(picture);
    if (!image) return {};
    std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> nclx(
        heif_nclx_color_profile_alloc(), &heif_nclx_color_profile_free);
    heif_nclx_color_profile_set_matrix_coefficients(nclx.get(), uint16_t(colours.matrix));
    heif_nclx_color_profile_set_color_primaries(nclx.get(), uint16_t(colours.primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx.get(), uint16_t(colours.transfer));
    nclx->full_range_flag = colours.fullRange ? 1 : 0;
    // The encoder writes the stream's description from the picture's own profile.
    heif_image_set_nclx_color_profile(image.get(), nclx.get());

    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                        &heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok)
        return {};
    std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(rawEncoder, &heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(
        heif_encoding_options_alloc(), &heif_encoding_options_free);
    options->output_nclx_profile = nclx.get();
    options->macOS_compatibility_workaround_no_nclx_profile = colours.colourBox ? 0 : 1;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), nullptr).code !=
        heif_error_Ok)
        return {};

    return writtenBytes(context.get());
}

// The primary picture of `heic` as libheif decodes it with its own built-in HEVC decoder, as RGBA; a null
// picture when it cannot.
inline QImage libheifsOwnDecode(const QByteArray& heic) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                        &heif_context_free);
    if (heif_context_read_from_memory_without_copy(context.get(), heic.constData(), size_t(heic.size()),
                                                   nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, &heif_image_handle_release);
    std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), &heif_decoding_options_free);
    options->decoder_id = "libde265";  // libheif's own, whatever else is registered above it
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          options.get())
            .code != heif_error_Ok)
        return {};
    const Image image(rawImage, &heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels) return {};
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
}

// `heic` with the size its (first) ispe box states replaced; empty when it has none.
inline QByteArray withStatedSize(QByteArray heic, quint32 width, quint32 height) {
    const qsizetype ispe = heic.indexOf("ispe");
    if (ispe < 4 || ispe + 16 > heic.size()) return {};
    qToBigEndian(width, heic.data() + ispe + 8);  // after the box's version and flags
    qToBigEndian(height, heic.data() + ispe + 12);
    return heic;
}

// The body of the first box of `type` found in `bytes` (searched as bytes, as the tests' own files are
// small and known); empty when there is none or it runs past the end.
inline QByteArray bodyOfBox(const QByteArray& bytes, const char* type) {
    const qsizetype at = bytes.indexOf(type);
    if (at < 4) return {};
    const quint32 size = qFromBigEndian<quint32>(bytes.constData() + at - 4);
    if (size < 8 || at - 4 + qsizetype(size) > bytes.size()) return {};
    return bytes.mid(at + 4, qsizetype(size) - 8);
}

// Box writing: a box is its size, its type and its body.
inline QByteArray box(const char* type, const QByteArray& body) {
    QByteArray out(4, '\0');
    qToBigEndian(quint32(8 + body.size()), out.data());
    return out + QByteArray(type, 4) + body;
}

inline QByteArray u8(int v) {
    return QByteArray(1, char(v));
}
inline QByteArray u16(quint32 v) {
    QByteArray out(2, '\0');
    qToBigEndian(quint16(v), out.data());
    return out;
}
inline QByteArray u32(quint32 v) {
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}
inline QByteArray fullBox(const char* type, const QByteArray& body, int version = 0) {
    return box(type, u8(version) + QByteArray(3, '\0') + body);
}

// The sequence parameter set in `heic`'s (first) hvcC box, as libheif hands NAL units to a decoder: after
// its length in 4 bytes. Empty when there is none.
inline QByteArray sequenceParameterSetOf(const QByteArray& heic) {
    const QByteArray configuration = bodyOfBox(heic, "hvcC");
    qsizetype at = 22;
    if (configuration.size() <= at) return {};
    const int arrays = quint8(configuration[at++]);
    for (int a = 0; a < arrays && at + 3 <= configuration.size(); ++a) {
        const int count = qFromBigEndian<quint16>(configuration.constData() + at + 1);
        at += 3;
        for (int n = 0; n < count && at + 2 <= configuration.size(); ++n) {
            const int length = qFromBigEndian<quint16>(configuration.constData() + at);
            at += 2;
            if (at + length > configuration.size() || length < 2) return {};
            const QByteArray nal = configuration.mid(at, length);
            if (((quint8(nal[0]) >> 1) & 0x3f) == 33) return u32(quint32(length)) + nal;
            at += length;
        }
    }
    return {};
}

// A grid of `rows` x `columns` tiles, each the one picture of `tileHeic` (a HEIC of a single HEVC picture),
// shown as `shown`. Each tile's header states `statedTile` (its own size when not given); each tile's coded
// data begins with `inBand` (NAL units libheif hands the decoder after the header's).
inline QByteArray gridHeic(const QByteArray& tileHeic, QSize tileSize, int rows, int columns, QSize shown,
                           std::optional<QSize> statedTile = {}, const QByteArray& inBand = {}) {
    const QByteArray configuration = bodyOfBox(tileHeic, "hvcC");
    const QByteArray picture = inBand + bodyOfBox(tileHeic, "mdat");
    if (configuration.isEmpty() || picture.isEmpty()) return {};
    const QSize stated = statedTile.value_or(tileSize);
    const int tiles = rows * columns;
    const quint32 gridId = 1;  // tiles are 2 .. tiles + 1

    QByteArray infos, tileIds, associations;
    infos += fullBox("infe", u16(gridId) + u16(0) + "grid" + u8(0), 2);
    associations += u16(gridId) + u8(1) + u8(3);  // the grid's size
    for (int t = 0; t < tiles; ++t) {
        const quint32 id = gridId + 1 + quint32(t);
        infos += fullBox("infe", u16(id) + u16(0) + "hvc1" + u8(0), 2);
        tileIds += u16(id);
        associations += u16(id) + u8(2) + u8(0x80 | 1) + u8(2);  // hvcC (essential), the tile's size
    }
    const QByteArray properties =
        box("ipco", box("hvcC", configuration) +
                        fullBox("ispe", u32(quint32(stated.width())) + u32(quint32(stated.height()))) +
                        fullBox("ispe", u32(quint32(shown.width())) + u32(quint32(shown.height()))));
    const QByteArray gridData = u8(0) + u8(0) + u8(rows - 1) + u8(columns - 1) + u16(quint32(shown.width())) +
                                u16(quint32(shown.height()));

    // Every tile's data is the same bytes of the media data; their offset is known once the rest is laid out.
    auto metaWith = [&](quint32 pictureOffset) {
        QByteArray locations = u8(0x44) + u8(0x40) + u16(quint32(tiles + 1));
        locations += u16(gridId) + u16(1) + u16(0) + u32(0) + u16(1) + u32(0) + u32(quint32(gridData.size()));
        for (int t = 0; t < tiles; ++t)
            locations += u16(gridId + 1 + quint32(t)) + u16(0) + u16(0) + u32(0) + u16(1) +
                         u32(pictureOffset) + u32(quint32(picture.size()));
        return fullBox("meta",
                       fullBox("hdlr", u32(0) + "pict" + u32(0) + u32(0) + u32(0) + u8(0)) +
                           fullBox("pitm", u16(gridId)) + fullBox("iloc", locations, 1) +
                           fullBox("iinf", u16(quint32(tiles + 1)) + infos) +
                           fullBox("iref", box("dimg", u16(gridId) + u16(quint32(tiles)) + tileIds)) +
                           box("iprp", properties + fullBox("ipma", u32(quint32(tiles + 1)) + associations)) +
                           box("idat", gridData));
    };
    const QByteArray fileType = box("ftyp", QByteArray("heic") + u32(0) + "mif1" + "heic");
    const quint32 offset = quint32(fileType.size() + metaWith(0).size() + 8);
    return fileType + metaWith(offset) + box("mdat", picture);
}

}  // namespace heicfiles
