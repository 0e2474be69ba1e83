// Pictures on the main track, exported: a large photo (over Qt's own default allocation limit, within the
// program's bounds) comes out in its colours; a picture the engine cannot draw fails the export and names
// the file rather than writing black frames; an animated picture's frames show from their own start times,
// picked as a video's frames are, each for its whole delay.
#include "AnimatedPictureBytes.h"
#include "BuilderTimelineTest.h"
#include "ExportTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Export/ZQAssetExport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace exporttest;

namespace {

media::Time secs(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

// The colour the large photo fixtures are painted in.
const QColor kPhotoColour(0x30, 0x70, 0xB0);
// H.264 at 4:2:0 moves a flat colour by a few levels.
constexpr int kColourTolerance = 12;

bool near(QColor a, QColor b, int tolerance = kColourTolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor centre(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class PictureExport : public BuilderTimelineTest {
  protected:
    // Places the picture alone on the main track for `seconds`.
    void place(const QString& path, double seconds) {
        builder().clear();
        driveFor(scope.clock, 0.2);
        auto photo = ZQAVPhotoItem::create(QUrl::fromLocalFile(path), secs(0));
        photo->setTimeRange(media::TimeRange::make(media::Time::zero(), secs(seconds)));
        builder().addAssetWithUpdate(photo, false);
        driveFor(scope.clock, 1.0);
    }
    // Exports the timeline at 160 x 90, 30 frames a second; the export's completion error.
    core::Error exportTo(const QString& out) {
        std::vector<core::Error> completions;
        ZQAssetExport exporter;
        exporter.asyncExportWithOutputPath(out, "160x90", {},
                                           [&](const core::Error& e) { completions.push_back(e); });
        if (!driveUntil(scope.clock, [&] { return !completions.empty(); }))
            return core::Error(QStringLiteral("test"), 1, QStringLiteral("the export did not end"));
        return completions.front();
    }
};

// A phone's full 8000 x 6000 (183 MB decoded; the 16-bit PNG takes the same road once decoded, see the
// decoding and import cases).
TEST_F(PictureExport, ALargePhotoWithinTheProgramsBoundsExportsItsPixels) {
    place(testsupport::fixture("photo_48mp.jpg"), 0.5);
    const QString out = dir.filePath("large.mp4");
    const core::Error error = exportTo(out);
    ASSERT_TRUE(error.isNull()) << error.toString().toStdString();
    const std::vector<media::VideoFrame> frames = framesOf(out);
    ASSERT_FALSE(frames.empty());
    for (const std::size_t k : {std::size_t(0), frames.size() - 1}) {
        const QColor colour = centre(frames[k].image);
        EXPECT_TRUE(near(colour, kPhotoColour)) << "frame " << k << " is " << colour.name().toStdString();
    }
}

TEST_F(PictureExport, APictureThatCannotBeDrawnFailsTheExportAndNamesIt) {
    const struct {
        const char* fixture;
        const char* why;
    } cases[] = {
        {"photo_over_20000x400.jpg", "20000 x 400"},
        {"photo_over_9000x8000.jpg", "9000 x 8000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString picture = copyFixture(QString::fromLatin1(c.fixture), dir.path(), c.fixture);
        place(picture, 0.5);
        const QString out = dir.filePath(QString::fromLatin1(c.fixture) + ".mp4");
        const core::Error error = exportTo(out);
        ASSERT_FALSE(error.isNull()) << "no black film reported as done";
        EXPECT_TRUE(error.message.contains(picture)) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(QLatin1String(c.why))) << error.message.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

// The fixture: 10 frames a second, black but frame 10, white, which starts at 1.000 s and ends at 1.100 s.
// At 30 frames a second that is output frames 30 to 32: not one frame later, not one earlier.
TEST_F(PictureExport, AnAnimatedPicturesFramesShowFromTheirOwnStart) {
    place(testsupport::fixture("animated_marked.gif"), 2.0);
    const QString out = dir.filePath("marked.mp4");
    const core::Error error = exportTo(out);
    ASSERT_TRUE(error.isNull()) << error.toString().toStdString();
    const std::vector<media::VideoFrame> frames = framesOf(out);
    ASSERT_GE(frames.size(), std::size_t(40));
    ASSERT_NEAR(frames[30].time.seconds(), 1.0, 1e-6);
    const auto white = [](const QImage& image) { return centre(image).lightness() > 200; };
    for (std::size_t k = 26; k <= 36; ++k) {
        const bool shownWhite = k >= 30 && k <= 32;
        EXPECT_EQ(white(frames[k].image), shownWhite)
            << "output frame " << k << " at " << frames[k].time.seconds() << " s";
    }
}

// A GIF of 0.5, 0, 0.2, 0.01, 1, 0.07 and 0.53 s, black and white by turns, added at its own length: 2.5 s
// (a hundredth or less shows for a tenth), white from 0.5 to 0.6 s, 0.8 to 0.9 s and 1.9 to 1.97 s. At 30
// frames a second that is 75 output frames, of which 15 to 17, 24 to 26 and 57 to 59 are white.
TEST_F(PictureExport, AnAnimatedPicturesLongFramesShowForTheirWholeDelay) {
    const QString gif = dir.filePath("long.gif");
    QFile file(gif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testsupport::gifWithDelays({50, 0, 20, 1, 100, 7, 53}));
    file.close();
    builder().clear();
    driveFor(scope.clock, 0.2);
    builder().addAssetWithUpdate(ZQAVPhotoItem::create(QUrl::fromLocalFile(gif), secs(0)), false);
    driveFor(scope.clock, 1.0);

    const QString out = dir.filePath("long.mp4");
    const core::Error error = exportTo(out);
    ASSERT_TRUE(error.isNull()) << error.toString().toStdString();
    const std::vector<media::VideoFrame> frames = framesOf(out);
    ASSERT_EQ(frames.size(), std::size_t(75));
    const auto white = [](const QImage& image) { return centre(image).lightness() > 200; };
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const bool shownWhite = (k >= 15 && k <= 17) || (k >= 24 && k <= 26) || (k >= 57 && k <= 59);
        EXPECT_EQ(white(frames[k].image), shownWhite)
            << "output frame " << k << " at " << frames[k].time.seconds() << " s";
    }
}

}  // namespace
