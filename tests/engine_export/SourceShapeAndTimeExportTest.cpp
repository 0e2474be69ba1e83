// Sources exported as they are shown and heard: video with non-square pixels fills the frame in its shown
// shape, and a sound plays at the time players give it in its file (an MP3 from its first sound, for as
// long as its sound lasts; a movie's sound as late after its picture as its edit list says).
#include "BuilderTimelineTest.h"
#include "ExportTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Export/ZQAssetExport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace exporttest;

namespace sourceexport {
namespace {

media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

QUrl fixtureFile(const char* name) {
    return QUrl::fromLocalFile(testsupport::fixture(name));
}

std::shared_ptr<ZQAVVideoItem> mainClip(const char* name, double seconds) {
    return ZQAVVideoItem::create(fixtureFile(name), media::TimeRange::make(media::Time::zero(), sec(seconds)),
                                 media::Time::zero());
}

// Lengths of the runs of the picture (grey and white, not the black around it) and of the white circle
// along the middle row and down the middle column of `image`.
struct Runs {
    int pictureWidth = 0, circleWidth = 0, circleHeight = 0;
};
Runs runsOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto level = [&](int x, int y) { return qGreen(rgb.pixel(x, y)); };
    Runs runs;
    for (int x = 0; x < rgb.width(); ++x) {
        runs.pictureWidth += level(x, rgb.height() / 2) > 64;
        runs.circleWidth += level(x, rgb.height() / 2) > 192;
    }
    for (int y = 0; y < rgb.height(); ++y) runs.circleHeight += level(rgb.width() / 2, y) > 192;
    return runs;
}

// Where the fixtures' beep (a 1 kHz sine of amplitude 0.8) first rises above 0.3 in the file's sound, in
// seconds from its start; -1 when it does not.
double beepOnset(const QString& path) {
    const auto asset = media::Asset::load(path);
    const auto tracks = asset->tracksWithMediaType(media::MediaType::Audio);
    if (tracks.isEmpty()) return -1;
    media::AudioFormat format;
    format.channels = 1;
    auto checkout = media::DecoderPool::shared().checkOutAudio(tracks.first(), format, media::Time::zero());
    if (!checkout.decoder) return -1;
    std::vector<float> samples(size_t(asset->duration().seconds() * format.sampleRate));
    if (!checkout.decoder->readFrames(0, int(samples.size()), samples.data()).isNull()) return -1;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 0.3f) return double(i) / format.sampleRate;
    return -1;
}

class SourceExport : public BuilderTimelineTest {
  protected:
    // Exports the builder's timeline to `name` at `size`; answers the file's path, empty on failure.
    QString exported(const QString& name, const QString& size) {
        std::vector<core::Error> completions;
        ZQAssetExport exporter;
        exporter.asyncExportWithOutputPath(dir.filePath(name), size, {},
                                           [&](const core::Error& e) { completions.push_back(e); });
        if (!driveUntil(scope.clock, [&] { return !completions.empty(); })) return {};
        EXPECT_TRUE(completions[0].isNull()) << completions[0].toString().toStdString();
        return completions[0].isNull() ? dir.filePath(name) : QString();
    }
};

}  // namespace

TEST_F(SourceExport, VideoWithNonSquarePixelsFillsTheFrameInItsShownShape) {
    // 720x576 stored, shown 1024x576 (16:9) and 768x576 (4:3), a circle of radius 200 shown pixels in the
    // middle: in a 1280x720 film, 720 high, the picture is 1280 and 960 wide and the circle 500 across.
    const struct {
        const char* file;
        int pictureWidth;
    } cases[] = {{"clip_pal_169.mp4", 1280}, {"clip_pal_43.mp4", 960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        builder().clear();
        driveFor(scope.clock, 0.2);
        builder().addAssetWithUpdate(mainClip(c.file, 0.4), false);
        driveFor(scope.clock, 0.5);
        const QString film = exported(QString::fromLatin1(c.file), QStringLiteral("1280x720"));
        ASSERT_FALSE(film.isEmpty());
        const std::vector<media::VideoFrame> frames = framesOf(film);
        ASSERT_FALSE(frames.empty());
        for (size_t i : {size_t(0), frames.size() - 1}) {
            SCOPED_TRACE(i);
            ASSERT_EQ(frames[i].image.size(), QSize(1280, 720));
            const Runs runs = runsOf(frames[i].image);
            EXPECT_NEAR(runs.pictureWidth, c.pictureWidth, 4);
            EXPECT_NEAR(runs.circleWidth, 500, 6);
            EXPECT_NEAR(runs.circleHeight, 500, 6);
        }
    }
}

TEST_F(SourceExport, SoundPlaysWhereItsFilePutsItAndAnMp3LastsAsLongAsItsSound) {
    // An MP3 of 5.068 s (5.0699 s as FFmpeg decodes it, to the whole frame of its coder), a beep 1.000 s
    // into it; FFmpeg trims the coder's 0.050 s delay before it and starts the stream after it.
    const auto song = ZQAVAudioItem::create(fixtureFile("audio_beep.mp3"), media::Time::zero());
    EXPECT_NEAR(song->timeRange().duration.seconds(), 111791.0 / 22050, 1e-3);
    const struct {
        const char* name;
        std::function<void(ZQAVBuilder&)> build;
        double onset;    // where the beep sounds in the film (0.06 ms after it starts it rises above 0.3)
        double seconds;  // the film's length
    } cases[] = {
        // The song on the audio row from the start, its whole length, over a 2 s clip.
        {"song",
         [&](ZQAVBuilder& b) {
             b.addAssetWithUpdate(mainClip("clip_noaudio.mp4", 2), false);
             b.addAssetWithUpdate(song, false);
         },
         1.0, 111791.0 / 22050},
        // A movie whose edit list starts its sound 1 s after its picture, the beep 0.5 s into the sound.
        {"movie", [](ZQAVBuilder& b) { b.addAssetWithUpdate(mainClip("clip_latesound.mp4", 2), false); }, 1.5,
         2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        builder().clear();
        driveFor(scope.clock, 0.2);
        c.build(builder());
        driveFor(scope.clock, 0.5);
        const QString film = exported(QStringLiteral("%1.mp4").arg(c.name), QStringLiteral("160x90"));
        ASSERT_FALSE(film.isEmpty());
        EXPECT_NEAR(media::Asset::load(film)->duration().seconds(), c.seconds, 1.0 / 30);
        EXPECT_NEAR(beepOnset(film), c.onset + 0.0001, 0.001);
    }
}

}  // namespace sourceexport
