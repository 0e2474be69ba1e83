// Renders of the ruler, the boxes (text, filter, overlay, a selected one) and an audio clip with its
// waveform, written as PNG files under the build's renders folder and checked at a few pixels.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/ZQAudioTrackView.h"
#include "app/timeline/ZQDrawFieldView.h"
#include "app/timeline/ZQTimeLineView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "app/timeline/ZQWaveView.h"

#include <QDir>

#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

QImage save(QWidget& widget, const QString& name) {
    const QImage image = widget.grab().toImage();
    QDir().mkpath(timelineRenderDir());
    image.save(timelineRenderDir() + QStringLiteral("/%1.png").arg(name));
    return image;
}

class RenderTest : public TimelineFixture {};

TEST_F(RenderTest, Ruler) {
    ZQTrackManager::trackManager().setTimeScale(0.45);
    ZQTimeLineView ruler;
    ruler.setLineScale(0.45);
    ruler.setFrame({0, 0, 700, 35});
    ruler.timeShaftView()->setCurrentTime(2.0f);
    ruler.show();
    const QImage image = save(ruler, "ruler");
    EXPECT_TRUE(nearColour(image.pixelColor(30, 5), QColor(24, 24, 24)));
    EXPECT_TRUE(nearColour(image.pixelColor(64, 35 - 2), QColor(170, 170, 170)));  // base line
    // At 0.45 s per 12 points the labels are 5 s apart (about 133 points), a tick every second.
    const int fiveSeconds = int(64 + 5 / 0.45 * 12);
    EXPECT_TRUE(nearColour(image.pixelColor(fiveSeconds, 35 - 4), QColor(170, 170, 170)));  // a labelled tick
    // The small tick at 1 s (x 90.7) covers one of the two pixel columns it straddles.
    const int oneSecond = int(64 + 1 / 0.45 * 12);
    const auto tickAt = [&](int y) {
        return nearColour(image.pixelColor(oneSecond, y), QColor(170, 170, 170)) ||
               nearColour(image.pixelColor(oneSecond + 1, y), QColor(170, 170, 170));
    };
    EXPECT_TRUE(tickAt(35 - 4));
    EXPECT_FALSE(tickAt(35 - 6));  // a short tick is 3 tall
    const int playheadCentre = int(64 + 2.0 / 0.45 * 12);
    EXPECT_TRUE(nearColour(image.pixelColor(playheadCentre, 20), QColor(80, 110, 181)));
}

TEST_F(RenderTest, TheFirstRulerLabelStaysWholeBesideThePlayheadAtZero) {
    ZQTrackManager::trackManager().setTimeScale(0.74);
    ZQTimeLineView ruler;
    ruler.setLineScale(0.74);
    ruler.setFrame({0, 0, 500, 35});
    ruler.timeShaftView()->setCurrentTime(0.0f);
    ruler.show();
    const QImage image = save(ruler, "ruler_at_zero");
    const QRectF playhead = ruler.timeShaftView()->frame();
    // The label's text (light grey) lies wholly right of the playhead: none of it under or left of it.
    int firstText = image.width();
    for (int y = 10; y < 24; ++y)
        for (int x = 0; x < 140; ++x)
            if (nearColour(image.pixelColor(x, y), QColor(170, 170, 170), 60))
                firstText = std::min(firstText, x);
    EXPECT_GE(firstText, int(std::ceil(playhead.right())));
    EXPECT_LT(firstText, int(playhead.right()) + 6) << "the label starts right beside the playhead";
}

TEST_F(RenderTest, BoxesOfTextFilterAndOverlayAndASelectedOne) {
    QWidget row;
    row.resize(640, 62);
    QPalette palette = row.palette();
    palette.setColor(QPalette::Window, QColor(24, 24, 24));
    row.setPalette(palette);
    row.setAutoFillBackground(true);
    auto make = [&](std::shared_ptr<ZQAVBaseItem> item, double x) {
        auto* box = new ZQWatermarkTrackView(&row);
        box->setTrackItem(item);
        box->setFrame({x, 0, 150, 62});
        return box;
    };
    make(ZQAVRichTextItem::create("Title One", "", {}, media::Time::zero()), 0);
    make(ZQAVFilterItem::create("Blur", 1, media::Time::zero()), 160);
    auto* overlay = make(ZQAVOverLayerItem::create("Snow", media::Time::zero()), 320);
    auto* selected = make(ZQAVFilterItem::create("Selected", 2, media::Time::zero()), 480);
    selected->setCheckView(true);
    row.show();
    const QImage image = save(row, "boxes");
    EXPECT_TRUE(nearColour(image.pixelColor(100, 40), QColor(41, 48, 67)));        // the fill
    EXPECT_TRUE(nearColour(image.pixelColor(481, 30), QColor(255, 252, 156), 6));  // the selection frame
    EXPECT_TRUE(nearColour(image.pixelColor(320, 30), QColor(46, 55, 78)));        // an unselected outline
    // The template icon lies at {2, 4, 21, 24} from the bottom-left corner: not the plain fill.
    EXPECT_FALSE(nearColour(image.pixelColor(12, 62 - 16), QColor(41, 48, 67)));
    EXPECT_FALSE(overlay->iconImage().isNull());
    EXPECT_TRUE(overlay->dragTitleLabel()->isVisible());
}

TEST_F(RenderTest, AudioClipWithItsWaveform) {
    const QString path = tempPath("tone.wav");
    writeWav(path, 10.0, 8000, {0.8}, 1000.0, true);
    auto item = ZQAVAudioItem::create(QUrl::fromLocalFile(path), media::Time::zero());
    QWidget row;
    row.resize(200, 62);
    auto* clip = new ZQAudioTrackView(&row);
    clip->setFrame({0, 0, 0, 62});
    clip->setTrackItem(item);
    clip->setFilePath(QUrl::fromLocalFile(path));
    row.show();
    ASSERT_TRUE(waitFor([&] { return clip->waveView()->pointCount() == 1024; }));
    const QImage image = save(row, "audio_clip");
    EXPECT_TRUE(nearColour(image.pixelColor(110, 10), QColor(41, 48, 67)));  // above the waveform
    // The level swells to 0.8 at a quarter of the file (x 30) and is silent at the middle (x 60).
    EXPECT_TRUE(nearColour(image.pixelColor(30, 62 - 30), QColor(62, 92, 150)));
    EXPECT_FALSE(nearColour(image.pixelColor(60, 62 - 10), QColor(62, 92, 150)));
    EXPECT_EQ(clip->titleLable()->text(), QStringLiteral("tone.wav"));
}

TEST_F(RenderTest, TitlesElideWhenNarrowAndHideOnlyWhenNothingFits) {
    ZQDrawFieldView field;
    const QString title = "A rather long clip title";
    field.setTitle(title);
    field.setFrame({0, 0, field.titleSize().width() + 1, 16});
    EXPECT_FALSE(field.isHidden());
    EXPECT_EQ(field.shownTitle(), title);
    // Narrower than the title: shortened with an ellipsis, never cut mid-letter.
    field.setFrame({0, 0, field.titleSize().width() / 2, 16});
    EXPECT_FALSE(field.isHidden());
    EXPECT_TRUE(field.shownTitle().endsWith(QChar(0x2026)));
    EXPECT_TRUE(title.startsWith(field.shownTitle().chopped(1)));
    EXPECT_LE(QFontMetricsF(ZQDrawFieldView::titleFont()).horizontalAdvance(field.shownTitle()),
              field.titleSize().width() / 2);
    // Too narrow for even the ellipsis: hidden, decided at the frame change.
    field.setFrame({0, 0, 3, 16});
    EXPECT_TRUE(field.isHidden());
    field.setTitle("");
    field.setFrame({0, 0, 200, 16});
    EXPECT_TRUE(field.isHidden());
}

}  // namespace
