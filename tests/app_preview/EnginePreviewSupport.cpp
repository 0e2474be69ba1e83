/*
 * Runs the preview panel against the engine's real player and compares what reaches the screen
 * with what the engine produced. A test adds clips, seeks with seekAndWait, and only then reads
 * engineFrame and surfacePicture, which both show the state of the last finished seek. The
 * builder's shared player links the calls: clips go in through the builder, and frames come back
 * through the player's layer. pictureRect tells maxFlatDifference where the picture lies in the
 * grabbed surface.
 */
#include "EnginePreviewSupport.h"

#include "BridgeTestSupport.h"
#include "TestSupport.h"

#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QVBoxLayout>

#include <cmath>

namespace previewtest {

void EnginePreviewFixture::SetUp() {
    PreviewFixture::SetUp();
    ASSERT_TRUE(bridgetest::startEngine()) << "the OpenGL effects engine did not start";
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window owns the panel, so the raw pointer dangles once the window is reset.
    panel = new ZQAVPreView(window.get());
    layout->addWidget(panel);
    window->resize(560, 400);  // a magnification below 1 (0.875)
    window->show();
    drain();
}

void EnginePreviewFixture::TearDown() {
    // GoogleTest calls TearDown even after a failed assertion in SetUp, so the player may be null
    // here. Playback stops before the panel is destroyed.
    if (auto player = ZQAVBuilder::sharedInstance().player()) player->pause();
    window.reset();
    PreviewFixture::TearDown();
}

void EnginePreviewFixture::addClip(const QString& fixtureName, double seconds, double at) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture(fixtureName));
    ZQAVBuilder::sharedInstance().addAsset(ZQAVVideoItem::create(
        url, media::TimeRange::make(media::Time::zero(), media::Time::makeWithSeconds(seconds, 600)),
        media::Time::makeWithSeconds(at, 600)));
    advance(1.0);
    // A failure here leaves only addClip; the calling test runs on.
    ASSERT_TRUE(testsupport::waitUntil([] { return ZQAVBuilder::sharedInstance().player()->playItem() != nullptr; }));
}

bool EnginePreviewFixture::seekAndWait(double seconds) {
    auto player = ZQAVBuilder::sharedInstance().player();
    const media::Time target = media::Time::makeWithSeconds(seconds, 600);
    player->seekToTime(target);
    // Both the time and the picture must match. Copies of a QImage share a cacheKey until one is
    // modified, so equal keys mean the surface holds this very frame. On a timeout the result is
    // false, which the caller has to check.
    return testsupport::waitUntil(
        [&]() -> bool {
            const auto layer = player->playerLayer();
            return layer && !layer->currentFrame().isNull() &&
                   std::abs(layer->currentFrame().time.seconds() - seconds) < 1e-6 &&
                   panel->preScrollView()->frame().cacheKey() == layer->currentFrame().image.cacheKey();
        },
        20000);
}

QImage EnginePreviewFixture::engineFrame() const {
    // Nothing is checked for null, so this needs a player and a layer, as after a successful
    // seekAndWait.
    return ZQAVBuilder::sharedInstance().player()->playerLayer()->currentFrame().image;
}

QImage EnginePreviewFixture::surfacePicture() const {
    return panel->preScrollView()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QRect EnginePreviewFixture::pictureRect() const {
    const QRectF r = panel->preScrollView()->renderRectInViewport();
    return QRect(QPoint(int(std::lround(r.x())), int(std::lround(r.y()))),
                 QSize(int(std::lround(r.width())), int(std::lround(r.height()))));
}

int maxFlatDifference(const QImage& surface, const QRect& rect, const QImage& reference) {
    const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
    int worst = -1;
    // Starting at 2 and stopping 2 short keeps the 5 x 5 neighbourhood inside the reference. One
    // narrower or lower than 5 pixels gives no sample and returns -1.
    for (int y = 2; y < ref.height() - 2; y += 3) {
        for (int x = 2; x < ref.width() - 2; x += 3) {
            const QRgb centre = ref.pixel(x, y);
            bool flat = true;
            for (int dy = -2; dy <= 2 && flat; ++dy)
                for (int dx = -2; dx <= 2 && flat; ++dx) {
                    const QRgb n = ref.pixel(x + dx, y + dy);
                    // A step of 1 per channel still counts as flat, so slight rounding noise does
                    // not rule a pixel out.
                    flat = std::abs(qRed(n) - qRed(centre)) <= 1 && std::abs(qGreen(n) - qGreen(centre)) <= 1 &&
                           std::abs(qBlue(n) - qBlue(centre)) <= 1;
                }
            if (!flat) continue;
            const QRgb shown = surface.pixel(rect.x() + x, rect.y() + y);
            worst = std::max({worst, std::abs(qRed(shown) - qRed(centre)), std::abs(qGreen(shown) - qGreen(centre)),
                              std::abs(qBlue(shown) - qBlue(centre))});
        }
    }
    return worst;
}

}  // namespace previewtest
