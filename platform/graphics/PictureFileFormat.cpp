#include "platform/graphics/PictureFileFormat.h"

#include <libheif/heif.h>

#include <QtEndian>

#include <cstring>

namespace graphics {

namespace {

bool startsWith(const QByteArray& data, const char* signature, int length, int offset = 0) {
    return data.size() >= offset + length && std::memcmp(data.constData() + offset, signature, length) == 0;
}

}  // namespace

PictureFormat sniffPictureFormat(const QByteArray& head) {
    if (startsWith(head, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (startsWith(head, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6)) return PictureFormat::Gif;
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4)) return PictureFormat::Tiff;
    if (startsWith(head, "BM", 2) && head.size() >= 14) return PictureFormat::Bmp;
    if (startsWith(head, "RIFF", 4) && startsWith(head, "WEBP", 4, 8)) return PictureFormat::Webp;
    if (head.size() >= 12) {
        // libheif is sure only of the HEIC brands; a file branded just as a general image file ("mif1",
        // as some cameras write) answers "maybe", and decoding it tells.
        const heif_filetype_result heif =
            heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
        if (heif == heif_filetype_yes_supported || heif == heif_filetype_maybe) return PictureFormat::Heic;
    }
    return PictureFormat::Unknown;
}

QString pictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Jpeg:
            return QStringLiteral("JPEG");
        case PictureFormat::Png:
            return QStringLiteral("PNG");
        case PictureFormat::Gif:
            return QStringLiteral("GIF");
        case PictureFormat::Heic:
            return QStringLiteral("HEIC");
        case PictureFormat::Tiff:
            return QStringLiteral("TIFF");
        case PictureFormat::Bmp:
            return QStringLiteral("BMP");
        case PictureFormat::Webp:
            return QStringLiteral("WebP");
        case PictureFormat::Unknown:
            break;
    }
    return QStringLiteral("unknown");
}

bool isAnimatedPng(const QByteArray& data) {
    if (sniffPictureFormat(data) != PictureFormat::Png) return false;
    // Chunks: 4-byte big-endian length, 4-byte type, data, 4-byte CRC. The animation control chunk must
    // come before the first image data chunk.
    qsizetype at = 8;
    while (at + 8 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
        const QByteArray type = data.mid(at + 4, 4);
        if (type == "acTL") return true;
        if (type == "IDAT" || type == "IEND") return false;
        if (length > quint32(data.size())) return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

}  // namespace graphics
