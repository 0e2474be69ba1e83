/*
 * Takes the file's stamp when the key is made, and hashes path, size and modification time
 * together.
 */
#include "Veltrane/Utils/ZQAVPictureFileKey.h"

ZQAVPictureFileKey ZQAVPictureFileKey::of(const QString& path) {
    return {path, media::FileStamp::of(path)};
}

size_t qHash(const ZQAVPictureFileKey& key, size_t seed) noexcept {
    return qHashMulti(seed, key.path, key.stamp.size, key.stamp.modifiedNanoseconds);
}
