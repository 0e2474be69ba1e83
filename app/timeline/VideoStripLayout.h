// VideoStripLayout — where a video clip view puts its thumbnail strip and waveform, and which source
// frame each tile shows, without widgets.
//
// The strip covers only the part of the clip inside the visible window of the track table, so a long clip
// never gets more tiles than the window holds. `sourceAtSpeed` is the whole source at the clip's speed
// (the asset's duration ÷ speed, seconds): the waveform is that wide and the tiles divide it. A clip
// whose media is gone has no source: no tiles and no waveform.
//
// Rectangles are in the clip view's coordinates, y downward. Pure functions; any thread.
#pragma once

#include <QRectF>

#include <cstdint>

namespace VideoStripLayout {

enum class Kind { WithSound, Silent, PictureInPicture };

struct TileSize {
    double width = 0;
    double height = 0;
};
TileSize tileSize(Kind kind);

struct Input {
    Kind kind = Kind::WithSound;
    double viewHeight = 0;
    double visibleLeft = 0;   // the visible window's left edge in track-table coordinates
    double visibleWidth = 0;  // the track table's visible width
    double timeScale = 1;     // seconds per 12 points
    double startTime = 0;     // seconds on the timeline
    double rangeStart = 0;    // timeRange, timeline time
    double rangeDuration = 0;
    double sourceDuration = 0;  // the asset's own duration
    double speed = 1;
};

struct Layout {
    double maxWidth = 0;       // points of the whole source at the clip's speed
    double offset = 0;         // the strip's x: the clip's part hidden left of the window
    double showTimeStart = 0;  // timeline time of the first tile (timeRange's clock)
    int64_t imageMaxCount = 0;
    int64_t showCount = 0;
    QRectF strip;
    QRectF waveform;
    bool waveformShown = false;
    bool hasSource() const { return maxWidth > 0; }
};

// The whole source at the clip's speed, in seconds; 0 when the media gives no usable duration.
double sourceAtSpeed(double sourceDuration, double speed);
Layout layout(const Input& input);
// The source time (seconds into the file) that tile `k` shows: (showTimeStart + k × the tile's share of
// the source at speed) × speed. Only meaningful for a layout with a source.
double tileSourceTime(const Layout& layout, const Input& input, int64_t k);

}  // namespace VideoStripLayout
