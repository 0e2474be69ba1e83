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
#include <QLabel>
#include <QImage>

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
    EXPECT_TRUE(nearColour(image.pixelColor(64, 35 - 2), QColor(170, 170, 170)));   // base line
    EXPECT_TRUE(nearColour(image.pixelColor(124, 35 - 4), QColor(170, 170, 170)));  // a labelled tick
    EXPECT_TRUE(nearColour(image.pixelColor(136, 35 - 6), QColor(24, 24, 24)));     // a short tick is 3 tall
    const int playheadCentre = int(64 + 2.0 / 0.45 * 12);
    EXPECT_TRUE(nearColour(image.pixelColor(playheadCentre, 20), QColor(80, 110, 181)));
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

TEST_F(RenderTest, TitlesHideWhenTooNarrow) {
    ZQDrawFieldView field;
    field.setTitle("A rather long clip title");
    field.setFrame({0, 0, field.titleSize().width(), 16});
    EXPECT_TRUE(field.isHidden());
    field.setFrame({0, 0, field.titleSize().width() + 1, 16});
    EXPECT_FALSE(field.isHidden());
    field.setTitle("A title longer than the field has room for, by far");
    EXPECT_FALSE(field.isHidden());  // decided at the next frame change only
    field.setFrame(field.frame());
    EXPECT_TRUE(field.isHidden());
}

}  // namespace
