// The timeline with clips on the main row, on a display: a video clip with its thumbnail tiles over its
// waveform, a picture and a second video, all in the first row under the ruler, each from where the last
// ends. The picture is saved under the build's renders folder.
#include "TimelineTestSupport.h"

#include "app/project/ZQTrackManager.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "app/timeline/ZQWaveView.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// Pixels of `colour` in the rectangle.
int count(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (nearColour(image.pixelColor(x, y), colour)) ++n;
    return n;
}

const QColor kClipBar(64, 88, 149);
const QColor kWaveform(51, 70, 119);

class MainRowDisplayTest : public TimelineFixture {};

TEST_F(MainRowDisplayTest, ClipsOnTheMainRow) {
    ZQTrackManager::trackManager().reloadData();
    ZQTrackView view;
    view.resize(900, 320);
    view.show();
    drain();
    advance(0.3);
    view.setTimeScale(0.25);  // 48 points a second
    drain();
    auto* row = dynamic_cast<ZQVideoTrackTableCellView*>(view.rowAt(0));
    ASSERT_TRUE(row);
    for (const char* name : {"clip_av.mp4", "picture.png", "clip_av.mp4"}) {
        row->addFileList({testsupport::fixture(name)}, {});
        drain();
    }
    ASSERT_EQ(row->trackItems().size(), 3);
    // Tiles come from the thumbnail cache and the waveform from the reader, both on the main queue, and
    // each video clip has its own: the second waits for its own read as much as the first.
    for (int i : {0, 2}) {
        auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(row->trackItems()[i].data());
        ASSERT_TRUE(clip) << i;
        EXPECT_TRUE(waitFor([&] {
            return !clip->tiles().isEmpty() && !clip->tiles()[0].representedObject().isNull() &&
                   clip->waveView()->isVisible() && count(clip->grab().toImage(), clip->rect(), kWaveform) > 20;
        })) << i;
    }
    drain();
    const QImage image = view.grab().toImage();
    QDir().mkpath(timelineRenderDir());
    image.save(timelineRenderDir() + QStringLiteral("/main_row_clips.png"));

    // The first row sits under the toolbar and the ruler, right of the 64-point header column.
    const QPoint rowOrigin = row->mapTo(&view, QPoint(0, 0));
    EXPECT_EQ(rowOrigin.x(), 64);
    const auto area = [&](const ZQBasicTrackView* v) {
        const QRectF f = v->frame();
        return QRect(rowOrigin.x() + int(f.x()) + 3, rowOrigin.y() + 3, int(f.width()) - 6,
                     int(f.height()) - 6);
    };
    for (int i = 0; i < 3; ++i) {
        const auto* v = row->trackItems()[i].data();
        EXPECT_DOUBLE_EQ(v->frame().x(), i == 0 ? 0 : row->trackItems()[i - 1]->frame().right()) << i;
    }
    const QRect first = area(row->trackItems()[0]);
    EXPECT_GT(count(image, first, kWaveform), 20) << "the first clip's waveform";
    EXPECT_GT(count(image, first, kClipBar) + count(image, first, kWaveform), first.width() * 4)
        << "the first clip's bar";
    // Thumbnails: the video's top band holds colours other than the bar's and the background's.
    int tilePixels = 0;
    for (int x = first.left(); x <= first.right(); ++x) {
        const QColor c = image.pixelColor(x, first.top() + 10);
        if (!nearColour(c, kClipBar, 8) && !nearColour(c, kWaveform, 8) &&
            !nearColour(c, QColor(24, 24, 24), 8))
            ++tilePixels;
    }
    EXPECT_GT(tilePixels, first.width() / 2) << "the first clip's tiles";
    EXPECT_GT(count(image, area(row->trackItems()[2]), kWaveform), 20) << "the second video's waveform";
}

}  // namespace
