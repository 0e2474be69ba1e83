// Photo clips: lengths, covers, the still fitted to the render size and the frame of an animated picture.
#include "AnimatedPictureBytes.h"
#include "ItemTestSupport.h"
#include "TestSupport.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVLayerAnimationConfig.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"

#include <QFile>

using namespace itemtest;

namespace {

using PhotoItem = ItemTest;

// The image must not be null: its size would be 0 x 0 and pixel(0, 0) out of range. Tests that
// might get a null frame assert on it first.
QRgb centre(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Every channel may be off by up to 11, since scaling and encoding can shift a colour slightly.
bool near(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) < 12 && std::abs(qGreen(a) - b.green()) < 12 &&
           std::abs(qBlue(a) - b.blue()) < 12;
}

// A still has no length of its own and takes the default in force when it is made: 2400 / 600 = 4
// s at first, 1800 / 600 = 3 s after the change. An animation ignores that default and lasts 3 x
// 0.8 = 2.4 s, which is 1440 / 600.
TEST_F(PhotoItem, StillsTakeTheDefaultLengthAndAnimationsTheirOwn) {
    auto still = ZQAVPhotoItem::create(QUrl::fromLocalFile(writePicture("still.jpg", QSize(64, 48))), sec(2));
    EXPECT_EQ(still->timeRange(), media::TimeRange::make(media::Time::zero(), media::Time::make(2400, 600)));
    EXPECT_EQ(still->startTime(), sec(2));
    EXPECT_FALSE(still->isAnimatedImage());

    ZQAVDefaultSettings::SetDefaultLayerDuration(media::Time::make(1800, 600));
    auto later = ZQAVPhotoItem::create(QUrl::fromLocalFile(path("still.jpg")), sec(0));
    EXPECT_EQ(later->timeRange().duration, sec(3));

    const QString gif = writeGif("loop.gif", {Qt::red, Qt::green, Qt::blue}, {0.8, 0.8, 0.8});
    auto animated = ZQAVPhotoItem::create(QUrl::fromLocalFile(gif), sec(0));
    EXPECT_TRUE(animated->isAnimatedImage());
    EXPECT_EQ(animated->gifFrames().size(), 3);
    // Each frame shows for its 0.8 s.
    EXPECT_EQ(animated->timeRange().duration, media::Time::make(1440, 600));

    const auto config = still->animationConfig();
    ASSERT_TRUE(config);
    // The first still keeps its 4 s although the default has since become 3 s.
    EXPECT_EQ(config->layerDuration(), 4.0);
    still->setTimeRange(range(0, 2.5));
    EXPECT_EQ(still->animationConfig(), config) << "made once";
    // The config obtained earlier follows the trim, so holders of the pointer need not fetch it
    // again.
    EXPECT_EQ(config->layerDuration(), 2.5);
}

// The cover differs from the file in both size and colour, so each check shows which of the two
// the clip is using. Until the first draw even defaultSize describes the cover.
TEST_F(PhotoItem, AddingAPictureTakesItsCoverAndAsksForARedraw) {
    const QString file = writePicture("shot.png", QSize(400, 300), Qt::blue);
    QImage cover(80, 60, QImage::Format_RGB32);
    cover.fill(Qt::yellow);
    writeCover(file, cover);
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), sec(0));
    EXPECT_EQ(clip->imageRef().size(), QSize(80, 60));
    EXPECT_EQ(clip->defaultSize(), QSizeF(80, 60));
    EXPECT_EQ(recorder->calls(), std::vector<std::string>{"refreshUI"})
        << "setCropFrame with the zero rectangle";

    // The first draw replaces the cover by the fitted file.
    const QImage drawn = clip->imageRefAtTime(0, QSizeF(640, 360));
    EXPECT_EQ(clip->defaultSize(), QSizeF(400, 300));
    // The scales are 640 / 400 = 1.6 and 360 / 300 = 1.2; the smaller gives 480 x 360.
    EXPECT_EQ(drawn.size(), QSize(480, 360));
    EXPECT_TRUE(near(centre(drawn), Qt::blue));
}

TEST_F(PhotoItem, StillIsFittedOnceForARenderSize) {
    auto clip =
        ZQAVPhotoItem::create(QUrl::fromLocalFile(writePicture("big.png", QSize(4000, 3000))), sec(0));
    EXPECT_EQ(clip->getPhotoDefaultSize(), QSizeF(4000, 3000));
    const QImage first = clip->imageRefAtTime(0.2, QSizeF(640, 360));
    EXPECT_EQ(first.size(), QSize(480, 360));  // scale 0.12 by height
    const QImage second = clip->imageRefAtTime(1.5, QSizeF(640, 360));
    EXPECT_EQ(second.cacheKey(), first.cacheKey()) << "the same render size reuses the fitted picture";
    // A new render size replaces the fitted picture. In this upright box the width decides, with
    // 360 / 4000 = 0.09.
    EXPECT_EQ(clip->imageRefAtTime(0, QSizeF(360, 640)).size(), QSize(360, 268));
}

TEST_F(PhotoItem, AStillWhoseFileIsGoneFallsBackToItsCover) {
    const QString file = writePicture("lost.png", QSize(400, 300));
    QImage cover(80, 60, QImage::Format_RGB32);
    cover.fill(Qt::yellow);
    writeCover(file, cover);
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), sec(0));
    // Removed after creation, when the clip has already taken its cover, and before the first
    // draw, which would have replaced it.
    ASSERT_TRUE(QFile::remove(file));
    const QImage drawn = clip->imageRefAtTime(0, QSizeF(640, 360));
    // The cover is enlarged by 360 / 60 = 6. The lost file would have given the same size, so it
    // is the yellow below that proves the cover was drawn.
    EXPECT_EQ(drawn.size(), QSize(480, 360));
    EXPECT_TRUE(near(centre(drawn), Qt::yellow));

    // Without a cover there is nothing to draw, and nothing breaks.
    auto bare = ZQAVPhotoItem::create(QUrl::fromLocalFile(path("never.png")), sec(0));
    EXPECT_TRUE(bare->imageRefAtTime(0, QSizeF(640, 360)).isNull());
    EXPECT_EQ(bare->defaultSize(), QSizeF(0, 0));
}

// Each frame is shown for its own delay; the loop restarts after the total.
TEST_F(PhotoItem, AnimatedFramesFollowTheirOwnDelays) {
    const QString gif = writeGif("steps.gif", {Qt::red, Qt::green, Qt::blue}, {0.1, 0.2, 0.1});
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(gif), sec(0));
    ASSERT_EQ(clip->gifFrames().size(), 3);
    EXPECT_NEAR(clip->gifTotalTime(), 0.4, 1e-6);
    // Red shows until 0.1 s, green until 0.3 s and blue until 0.4 s. Times past the end wrap
    // around: 0.45 becomes 0.05, and 4.25 is ten loops plus 0.25, which is green.
    const struct {
        double t;
        QColor color;
    } cases[] = {{0.05, Qt::red},  {0.15, Qt::green}, {0.25, Qt::green},
                 {0.35, Qt::blue}, {0.45, Qt::red},   {4.25, Qt::green}};
    for (const auto& c : cases) {
        const QImage frame = clip->imageRefAtTime(c.t, QSizeF(640, 360));
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(near(centre(frame), c.color)) << "t " << c.t;
    }
}

// The loop lasts 30 x 0.1 = 3 s, so 4.25 s falls at 1.25 s of the second pass, inside frame 12,
// which shows from 1.2 to 1.3 s.
TEST_F(PhotoItem, ThirtyFramesOfATenthAskedAtFourAndAQuarterShowFrameTwelve) {
    QList<QColor> colors;
    QList<double> delays;
    for (int i = 0; i < 30; ++i) {
        colors.append(QColor(i * 8, 255 - i * 8, 0));
        delays.append(0.1);
    }
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(writeGif("thirty.gif", colors, delays)), sec(0));
    EXPECT_TRUE(near(centre(clip->imageRefAtTime(4.25, QSizeF(640, 360))), colors[12]));
    // The total itself already belongs to the next pass: it shows the first frame, not the last.
    EXPECT_TRUE(near(centre(clip->imageRefAtTime(clip->gifTotalTime(), QSizeF(640, 360))), colors[0]));
}

// Long frames show for their whole delay and the clip lasts as long as they add up to: a GIF of 0.5, 0,
// 0.2, 0.01, 1, 0.07 and 0.53 s lasts 2.5 s (a hundredth or less shows for a tenth), a slideshow of a second
// a frame 3 s, a GIF that holds its last frame for two seconds 2.2 s. The GIFs' frames are black and white
// by turns.
TEST_F(PhotoItem, LongFramesShowForTheirWholeDelayAndMakeTheClipsLength) {
    const QColor black(Qt::black), white(Qt::white);
    const struct {
        const char* name;
        QList<int> hundredths;
        // The clip's length in units of 1/600 s: 2.5 s is 1500.
        int lengthAt600;
        // Times to ask for, each with the colour due then. Frames with an even index are black,
        // those with an odd index white.
        QList<std::pair<double, QColor>> shown;
    } cases[] = {
        {"long.gif",
         {50, 0, 20, 1, 100, 7, 53},
         1500,
         {{0.25, black},
          {0.5, white},
          {0.55, white},
          {0.7, black},
          {0.85, white},
          {1.4, black},
          {1.9, white},
          {1.95, white},
          {1.97, black},
          {2.3, black},
          {2.55, black},
          {3.05, white}}},
        {"slideshow.gif", {100, 100, 100}, 1800, {{0.5, black}, {1.5, white}, {2.5, black}, {3.5, black}}},
        {"held.gif", {10, 10, 200}, 1320, {{0.15, white}, {0.25, black}, {2.1, black}, {2.35, white}}},
    };
    // In long.gif the frames change at 0.5, 0.6, 0.8, 0.9, 1.9, 1.97 and 2.5 s, with the delays of
    // 0 and 1 hundredth counted as 0.1 s. A frame begins exactly on its boundary, so 0.5 is
    // already white and 1.97 black. The 7 hundredths are kept as they are. Past the end, 3.05
    // wraps to 0.55.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testsupport::gifWithDelays(c.hundredths));
        file.close();
        auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file.fileName()), sec(0));
        ASSERT_TRUE(clip->isAnimatedImage());
        EXPECT_EQ(clip->timeRange().duration, media::Time::make(c.lengthAt600, 600));
        for (const auto& [t, colour] : c.shown) {
            const QImage frame = clip->imageRefAtTime(t, QSizeF(640, 360));
            ASSERT_FALSE(frame.isNull()) << "t " << t;
            EXPECT_TRUE(near(centre(frame), colour)) << "t " << t;
        }
    }
}

TEST_F(PhotoItem, AnApngLastsAsLongAsItsFramesAskFor) {
    QFile source(testsupport::fixture("animated.apng"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile file(path("long.apng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The delays are fractions of a second: 0.52, 0.2, 1, 0.04, 0.56 and 0.56. They add up to 2.88
    // s, or 1728 / 600, so the 0.04 s frame counts at its own length.
    file.write(testsupport::apngOfFrames(source.readAll(),
                                         {{52, 100}, {1, 5}, {1, 1}, {4, 100}, {56, 100}, {14, 25}}));
    file.close();
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file.fileName()), sec(0));
    ASSERT_EQ(clip->gifFrames().size(), 6);
    EXPECT_NEAR(clip->gifTotalTime(), 2.88, 1e-9);
    EXPECT_EQ(clip->timeRange().duration, media::Time::make(1728, 600));
}

}  // namespace
