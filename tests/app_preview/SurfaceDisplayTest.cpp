// The surface against the engine: the colour-bar clip played by the real player shows, after a seek, the
// engine's render-size frame scaled once with the surface's bilinear filter (within 2 per channel away from
// the bars' edges), and black once the timeline plays on past its last video.
#include "EnginePreviewSupport.h"
#include "TestSupport.h"

#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVPreViewController.h"
#include "app/preview/ZQAVPreViewFullScreenWindow.h"
#include "tests/frameworks/RenderArtifacts.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QVBoxLayout>

namespace {

class SurfaceDisplay : public previewtest::EnginePreviewFixture {};

TEST_F(SurfaceDisplay, AfterASeekTheSurfaceShowsTheEnginesFrameScaledOnce) {
    addClip("colorbars.mp4", 2);
    ASSERT_TRUE(seekAndWait(1.0));
    const QImage frame = engineFrame();
    // The frame comes at the render size: the surface alone scales it.
    ASSERT_EQ(QSizeF(frame.size()), ZQAVDefaultSettings::playFrameSize());

    const QRect rect = pictureRect();
    ASSERT_LT(rect.width(), frame.width());  // a real scaling, below 1
    const QImage shown = surfacePicture();
    renders::save(renders::grab(window.get()), "preview_panel_engine_frame");
    const QImage reference = ZQAVPreScrollView::scaledFrame(frame, rect.size());
    const int difference = previewtest::maxFlatDifference(shown, rect, reference);
    ASSERT_GE(difference, 0) << "no flat area compared";
    EXPECT_LE(difference, 2);

    // Independently of the filter: the middle of a wide bar shows the engine's colour there.
    const QPoint inFrame(frame.width() / 14, frame.height() / 3);
    const QColor engine = frame.pixelColor(inFrame);
    const QColor onScreen = shown.pixelColor(rect.x() + int(inFrame.x() * rect.width() / double(frame.width())),
                                             rect.y() + int(inFrame.y() * rect.height() / double(frame.height())));
    EXPECT_NEAR(onScreen.red(), engine.red(), 2);
    EXPECT_NEAR(onScreen.green(), engine.green(), 2);
    EXPECT_NEAR(onScreen.blue(), engine.blue(), 2);
    EXPECT_GT(std::max({engine.red(), engine.green(), engine.blue()}), 60) << "the bar is not black";

    // Outside the picture the surface is black.
    if (rect.left() > 0) {
        EXPECT_EQ(shown.pixelColor(0, shown.height() / 2), QColor(Qt::black));
    }
}

TEST_F(SurfaceDisplay, PastTheLastVideoThePictureTurnsBlack) {
    addClip("colorbars.mp4", 0.5);
    ZQAVBuilder::sharedInstance().addAsset(
        ZQAVAudioItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")), media::Time::zero()));
    advance(1.0);
    ASSERT_TRUE(seekAndWait(0.25));
    const QRect rect = pictureRect();
    EXPECT_FALSE(panel->preScrollView()->stillShown());

    ASSERT_TRUE(seekAndWait(0.8));
    ASSERT_TRUE(testsupport::waitUntil([&]() -> bool { return panel->preScrollView()->stillShown(); }));
    drain();
    const QImage shown = surfacePicture();
    for (const QPoint p : {rect.center(), rect.topLeft() + QPoint(10, 10), rect.bottomRight() - QPoint(10, 10)})
        EXPECT_EQ(shown.pixelColor(p), QColor(Qt::black));
}

// A photo on the timeline saved over on disk with another shape and colour: the next frame the preview
// shows is the picture now on disk, in its new shape, the same picture a copy frozen for an export draws.
TEST_F(SurfaceDisplay, APhotoSavedOverOnDiskShowsAsItIsNow) {
    const QString file = QDir(root()).filePath("holiday.png");
    ASSERT_TRUE(previewtest::solid(QSize(400, 300), Qt::red).save(file));
    auto photo = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), media::Time::zero());
    ZQAVBuilder::sharedInstance().addAsset(photo);
    advance(1.0);
    ASSERT_TRUE(
        testsupport::waitUntil([] { return ZQAVBuilder::sharedInstance().player()->playItem() != nullptr; }));
    ASSERT_TRUE(seekAndWait(0.5));
    const QRect rect = pictureRect();
    // A point inside a 4:3 picture on the 16:9 frame and outside a 3:4 one.
    const QPoint side(rect.x() + rect.width() / 5, rect.center().y());
    auto shownAt = [&](QPoint p) { return surfacePicture().pixelColor(p); };
    ASSERT_EQ(shownAt(rect.center()).red() > 200 && shownAt(side).red() > 200, true) << "the red 4:3 picture";

    ASSERT_TRUE(previewtest::solid(QSize(300, 400), Qt::blue).save(file));
    ASSERT_TRUE(seekAndWait(1.0));
    const QColor middle = shownAt(rect.center()), beside = shownAt(side);
    EXPECT_TRUE(middle.blue() > 200 && middle.red() < 40)
        << "the middle shows " << middle.name().toStdString();
    EXPECT_TRUE(beside.blue() < 40 && beside.red() < 40)
        << "a 3:4 picture leaves the side black, not " << beside.name().toStdString();

    // The engine's frame holds the picture an export draws: a frozen copy's still at the render size.
    const QImage frame = engineFrame();
    const auto frozen = std::dynamic_pointer_cast<ZQAVPhotoItem>(photo->frozenCopy());
    ASSERT_TRUE(frozen);
    const QImage still = frozen->imageRefAtTime(1.0, QSizeF(frame.size()));
    ASSERT_FALSE(still.isNull());
    EXPECT_LT(still.width(), still.height());
    const QColor exported = still.pixelColor(still.rect().center()),
                 played = frame.pixelColor(frame.rect().center());
    EXPECT_NEAR(played.red(), exported.red(), 2);
    EXPECT_NEAR(played.green(), exported.green(), 2);
    EXPECT_NEAR(played.blue(), exported.blue(), 2);
}

// Closing every window at the program's end deletes the panel's own full-screen window and the window
// holding the panel, in whichever order the windows come; the panel must let go of the engine's player
// either way, and the player goes on showing frames with no panel.
TEST_F(SurfaceDisplay, ClosingEveryWindowInEitherOrderReleasesThePanel) {
    addClip("colorbars.mp4", 1);
    for (const bool fullScreenFirst : {true, false, true, false}) {
        if (!window) {
            window = std::make_unique<QWidget>();
            panel = new ZQAVPreView(window.get());
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(panel);
            window->resize(560, 400);
            window->show();
            drain();
        }
        QPointer<ZQAVPreView> shown(panel);
        QPointer<QWidget> fullScreen(panel->fullScreenWindow());
        ASSERT_TRUE(fullScreen);
        QWidget* host = window.release();
        for (QWidget* top : fullScreenFirst ? QList<QWidget*>{fullScreen, host} : QList<QWidget*>{host, fullScreen}) {
            top->hide();
            top->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(shown);
        EXPECT_FALSE(fullScreen);
        panel = nullptr;
    }
    auto player = ZQAVBuilder::sharedInstance().player();
    player->seekToTime(media::Time::makeWithSeconds(0.5, 600));
    EXPECT_TRUE(testsupport::waitUntil(
        [&]() -> bool {
            const auto layer = player->playerLayer();
            return layer && std::abs(layer->currentFrame().time.seconds() - 0.5) < 1e-6;
        },
        20000));
}

}  // namespace
