// AppSettings: the helpers that read media files (duration, cover, audio track), on the media library.
#include "app/project/AppSettings.h"

#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"

#include <cmath>

namespace {

// Gives an empty path for a URL that is not a local file; each helper below turns that into its
// own "nothing": 0, a null image or false.
QString localPath(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

float AppSettings::getMediaFileTime(const QUrl& url) {
    const QString path = localPath(url);
    if (path.isEmpty()) return 0.0f;
    const auto asset = media::Asset::forUrl(path);
    if (!asset->isReadable()) return 0.0f;
    const double seconds = asset->duration().seconds();
    // An unknown or endless length is not finite, so it comes out as 0 like an unreadable file.
    return std::isfinite(seconds) && seconds > 0 ? static_cast<float>(seconds) : 0.0f;
}

QImage AppSettings::getCoverWithAssetUrl(const QUrl& url) {
    const QString path = localPath(url);
    if (path.isEmpty()) return {};
    const auto asset = media::Asset::forUrl(path);
    if (!asset->isReadable() || asset->tracksWithMediaType(media::MediaType::Video).isEmpty()) return {};
    const media::ImageGenerator generator(asset);
    return generator.imageAtTime(media::Time::make(1, 600), QSize(120, 120)).image;
}

// Looks for audio tracks alone: a movie without sound gives false, and a plain sound file gives
// true.
bool AppSettings::legalVideoFileWithUrl(const QUrl& url) {
    const QString path = localPath(url);
    if (path.isEmpty()) return false;
    return !media::Asset::forUrl(path)->tracksWithMediaType(media::MediaType::Audio).isEmpty();
}
