// ZQAVTimelineTrackType — the kind of items an engine track holds. The track store makes one track of each
// kind 0 to 5 at start-up; watermark-remover tracks (6) appear only when such an item is placed. Types are
// stored and compared as signed 64-bit integers, so the enumeration converts to int64_t freely. A plain
// value type; any thread.
#pragma once

#include <cstdint>

enum ZQAVTimelineTrackType : int64_t {
    ZQAVTimelineTrackTypeMain = 0,              // video and photo clips, end to end from 0
    ZQAVTimelineTrackTypeFilter = 1,            // filter items
    ZQAVTimelineTrackTypeOverlay = 2,           // overlay items
    ZQAVTimelineTrackTypeStack = 3,             // picture-in-picture video and photo layers
    ZQAVTimelineTrackTypeText = 4,              // text layers and text templates
    ZQAVTimelineTrackTypeAudio = 5,             // music, recordings and detached video sound
    ZQAVTimelineTrackTypeWatermarkRemover = 6,  // watermark-remover items
};

// Whether `type` names one of the kinds above.
inline bool ZQAVTimelineTrackTypeIsKnown(int64_t type) {
    return type >= ZQAVTimelineTrackTypeMain && type <= ZQAVTimelineTrackTypeWatermarkRemover;
}
