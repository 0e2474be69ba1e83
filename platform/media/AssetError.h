// The errors of opening and decoding media files: one domain, a code per kind of failure, so callers can
// tell a missing file from a damaged or foreign one. Plain values; any thread.
#pragma once

#include "platform/core/Error.h"

namespace media {

enum class AssetError {
    FileNotFound = 1,    // nothing at the path, or not a regular file
    EmptyFile = 2,       // zero bytes
    NotMedia = 3,        // no demuxer recognises the bytes
    Damaged = 4,         // recognised, but its header or stream data cannot be read (truncated, corrupt)
    Unsupported = 5,     // a container or codec this platform does not decode
    Refused = 6,         // a container that would open further files (playlists, concat lists)
    DecodeFailed = 7,    // a frame or sample could not be decoded or converted
    NoSuchTime = 8,      // the requested time lies outside the track
    NoTrack = 9,         // the asset has no track of the kind asked for
    Cancelled = 10,      // the request was cancelled before it was done
    DecodeStopped = 11,  // decoding gave up on a track whose packets kept failing: nothing further comes
    FramesLost = 12,     // packets of a video failed to decode and lost their frames; told once, after the
                         // last frame that decoded, as where the frames end
};

inline const char* assetErrorDomain() { return "media.asset"; }

inline core::Error makeAssetError(AssetError code, const QString& message) {
    return core::Error(QString::fromLatin1(assetErrorDomain()), int(code), message);
}

}  // namespace media
