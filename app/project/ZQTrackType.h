// ZQTrackType — the application's code for a track of the timeline and for the kind of resource a library
// hands to it (the "resourceType" of ZQTrackResourceInfo). Stored as a plain number in project files, in
// drag data and in notifications, so the values never change. 7 (transition) is applied to a main clip and
// is never the type of a track. The template catalogue numbers its animation list 8; that index is the
// catalogue's own and no track type.
#pragma once

#include <cstdint>

enum ZQTrackType : uint32_t {
    ZQTrackTypeVideo = 1,       // the main video track: video and photo clips
    ZQTrackTypePictureInPicture = 2,  // picture-in-picture: video stack items and photo layers
    ZQTrackTypeAudio = 3,       // audio clips
    ZQTrackTypeText = 4,        // text layers and text templates
    ZQTrackTypeFilter = 5,      // filters over a time range
    ZQTrackTypeOverlay = 6,     // overlays
    ZQTrackTypeTransition = 7,  // a transition at the end of a main clip; never a track
};

// Whether `code` is one of the codes above.
constexpr bool isTrackTypeCode(int64_t code) {
    return code >= ZQTrackTypeVideo && code <= ZQTrackTypeTransition;
}
