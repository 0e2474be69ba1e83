// The engine's main road, driven only through what the application uses: items made and handed to the
// builder, the builder's player played, sought and stepped, the timeline exported by ZQAssetExport, the
// exported pictures compared with the player's at the same times and size, the exported sound measured,
// and the items archived, read back and exported again.
//
// The timeline (render 320x180):
//   main track   clip_av.mp4 [0,2) ─GPU transition→ clip_av.mov [2,4) ─CPU transition→ picture [4,6)
//   filter       mono over [4.5,5.5)
//   pip          a magenta clip over [0.5,2.5) in the lower right corner
//   text         green "Main road" over [1,4), sliding in
//   template     a blue background with a text over [2,6)
//   overlay      a red square in the upper right corner over [2.5,5)
//   audio        880 Hz music over [0,3) with 0.5 s fades; a 660 Hz track over [2,5), muted
//   main sound   muted (the clips carry 440 Hz and 660 Hz tones)
#include "IntegrationSupport.h"

#include "TestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterType.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/ZQAssetThumb.h"
#include "Veltrane/Play/ZQAVPlayerLayer.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "Veltrane/Utils/ZQAVEditLog.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"
#include "platform/media/Player.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <cmath>

using namespace e2e;
using media::Time;
using media::TimeRange;

namespace {

constexpr int kWidth = 320, kHeight = 180;
const QString kResolution = QStringLiteral("320x180");
constexpr double kMinPsnr = 35.0;

Time sec(double s) {
    return Time::makeWithSeconds(s, 600);
}
TimeRange range(double start, double duration) {
    return TimeRange::make(sec(start), sec(duration));
}
QUrl fixtureUrl(const char* name) {
    return QUrl::fromLocalFile(testsupport::fixture(name));
}

// The OpenGL effects engine, started once for the process as the application does at launch.
class EngineEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        qputenv("VT_AUDIO_SINK", "silent");
        ZQAVBuilder::initOpenGLDraw();
    }
    void TearDown() override {
        // The builder outlives the application object: its player stops rendering while Qt is still up.
        ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
        builder.clear();
        builder.player()->stop();
        runFor(0.1);
        ZQAVBuilder::UninitOpenGLDraw();
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Where the picture-in-picture window lies: its frame is measured from the bottom-left corner, the
// pictures here from the top-left. The overlay's square is drawn into the overlay picture itself.
const QRect kPipFrame(220, 110, 80, 60);
const QRect kPipRect(220, kHeight - 110 - 60, 80, 60);
const QRect kOverlaySquare(270, 10, 40, 30);
const QColor kMagenta(255, 0, 255), kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

class MainRoad : public ::testing::Test {
  protected:
    void SetUp() override {
        ZQAVEditTools::instance().setOpenWorkType(false);
        ZQAVEditLog::setEditLogPath(work.filePath("edit.log"));
        ZQAVEditLog::setOpenGLLogPath(work.filePath("opengl.log"));

        // The application's pictures this timeline names.
        QImage overlay(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        QPainter(&overlay).fillRect(kOverlaySquare, kRed);
        resources.addImage("169e2e_overlay", overlay);
        resources.addImage("43e2e_overlay", overlay);
        QImage background(90, 30, QImage::Format_ARGB32_Premultiplied);
        background.fill(kBlue);
        resources.addImage("e2e_template", background);

        // Sound and a plain-coloured clip of its own (made with the media fixtures).
        music = testsupport::fixture("road/music.wav");
        voice = testsupport::fixture("road/voice.wav");
        pipClip = testsupport::fixture("road/pip.mp4");
        for (const QString& file : {music, voice, pipClip}) ASSERT_TRUE(QFile::exists(file)) << file.toStdString();

        builder = &ZQAVBuilder::sharedInstance();
        builder->clear();
        builder->setPreViewSize(QSizeF(kWidth, kHeight));
        parentLayer = graphics::Layer::create();
        parentLayer->setFrame(QRectF(0, 0, kWidth, kHeight));
        builder->player()->setPlayParentLayer(parentLayer);
        buildTimeline();
    }

    void TearDown() override {
        // The player outlives the test: nothing of the test may stay registered on it.
        if (auto layer = builder->player()->playerLayer()) layer->setFrameListener({});
        builder->player()->removeAllTimeObserver();
        builder->clear();
        ZQAVEditLog::setEditLogPath(QString());
        ZQAVEditLog::setOpenGLLogPath(QString());
    }

    void buildTimeline() {
        v1 = ZQAVVideoItem::create(fixtureUrl("clip_av.mp4"), range(0, 2), sec(0));
        v2 = ZQAVVideoItem::create(fixtureUrl("clip_av.mov"), range(0, 2), sec(2));
        photo = ZQAVPhotoItem::create(fixtureUrl("picture.png"), sec(4));
        photo->setTimeRange(range(0, 2));
        for (const auto& clip : std::initializer_list<std::shared_ptr<ZQAVBaseItem>>{v1, v2, photo})
            builder->addAsset(clip);
        v1->updateTransitionType(ZQAVTransitionTypeGLFirst);
        v2->updateTransitionType(ZQAVTransitionTypeCopyMachine);

        auto filter = ZQAVFilterItem::create(QStringLiteral("Mono"), ZQAVFilterTypePhotoEffectMono, sec(4.5));
        filter->setTimeRange(range(0, 1));
        auto pip = ZQAVVideoStackItem::create(QUrl::fromLocalFile(pipClip), range(0, 2), sec(0.5));
        pip->setFrame(QRectF(kPipFrame));
        auto text = ZQAVTextLayerItem::create(QStringLiteral("Main road"), 24, sec(1));
        text->setColor(kGreen);
        text->setTimeRange(range(0, 3));
        text->setAnimationType(1);
        auto entry = ZQAVTextItem::createWithDictionary(
            {{"x", 10}, {"y", 4}, {"fontSize", 14}, {"textHexColor", "FFFFFF"}, {"defaultText", "Title"}});
        auto richText = ZQAVRichTextItem::create(QStringLiteral("Template"), QStringLiteral("e2e_template"),
                                                 {entry}, sec(2));
        auto overlay = ZQAVOverLayerItem::create(QStringLiteral("e2e_overlay"), sec(2.5));
        overlay->setTimeRange(range(0, 2.5));
        auto song = ZQAVAudioItem::create(QUrl::fromLocalFile(music), range(0, 3), sec(0));
        auto muted = ZQAVAudioItem::create(QUrl::fromLocalFile(voice), range(0, 3), sec(2));
        for (const auto& item : std::initializer_list<std::shared_ptr<ZQAVBaseItem>>{
                 filter, pip, text, richText, overlay, song, muted})
            builder->addAsset(item);
        runFor(1.5);  // the layers are made and the player steps after each add
        song->setFadeIn(0.5);
        song->setFadeOut(0.5);
        builder->setAudioWithTrackIdIsMuted(1, true);
        builder->setAudioWithTrackIdIsMuted(muted->trackID(), true);
        ASSERT_NE(muted->trackID(), song->trackID());
        items = {v1, v2, photo, filter, pip, text, richText, overlay, song, muted};
        mutedTrackId = muted->trackID();
        runFor(0.3);
    }

    // Exports to `name` in the work folder and checks that the export reported success.
    QString exportTo(const QString& name, const QString& resolution = kResolution) {
        const QString path = work.filePath(name);
        const ExportResult result = exportTimeline(path, resolution);
        EXPECT_TRUE(result.finished) << name.toStdString();
        EXPECT_TRUE(result.error.isNull()) << result.error.toString().toStdString();
        // A short sound-only export may end before the first report.
        if (!resolution.isEmpty()) {
            EXPECT_FALSE(result.progress.empty());
        }
        for (size_t i = 0; i < result.progress.size(); ++i) {
            EXPECT_GE(result.progress[i], 0.0);
            EXPECT_LE(result.progress[i], 1.0);
            if (i > 0) {
                EXPECT_GE(result.progress[i], result.progress[i - 1]);
            }
        }
        return path;
    }

    QTemporaryDir work;
    ResourceScope resources;
    QString music, voice, pipClip;
    ZQAVBuilder* builder = nullptr;
    std::shared_ptr<graphics::Layer> parentLayer;
    std::shared_ptr<ZQAVVideoItem> v1, v2;
    std::shared_ptr<ZQAVPhotoItem> photo;
    QList<std::shared_ptr<ZQAVBaseItem>> items;
    int32_t mutedTrackId = 0;
};

// Times worth comparing: inside the GPU window with the picture-in-picture and the text sliding in,
// inside the CPU window with the overlay and the template, on the photo under the filter.
const int kCompareFrames[] = {27, 45, 75, 102, 147};

TEST_F(MainRoad, PlaysSeeksAndStepsTheTimeline) {
    auto player = builder->player();
    ASSERT_TRUE(player->avplayer());
    EXPECT_EQ(ZQAVDefaultSettings::playFrameSize(), QSizeF(kWidth, kHeight));
    EXPECT_EQ(builder->videoComposition()->renderSize(), QSize(kWidth, kHeight));
    EXPECT_NEAR(builder->composition()->duration().seconds(), 6.0, 0.05);

    std::vector<double> observed;
    int framesShown = 0;
    player->playerLayer()->setFrameListener([&](const media::PlayerFrame& frame) {
        if (frame.isNull()) return;  // a new player that has not drawn yet
        ++framesShown;
        EXPECT_EQ(frame.image.size(), QSize(kWidth, kHeight));
    });
    const media::TimeObserver token = player->avplayer()->addPeriodicTimeObserverForInterval(
        Time::make(1, 10), [&](const Time& t) { observed.push_back(t.seconds()); });
    player->addTimeObserver(token);
    EXPECT_EQ(player->timelineTimeObservers().size(), 1);

    player->seekToTime(sec(0));
    runFor(0.3);
    framesShown = 0;
    player->play();
    EXPECT_TRUE(player->isPlaying());
    runFor(1.0);
    player->pause();
    ASSERT_GE(observed.size(), 3u);
    for (size_t i = 1; i < observed.size(); ++i) EXPECT_GE(observed[i], observed[i - 1]);
    EXPECT_GT(observed.back(), 0.4);
    EXPECT_GT(framesShown, 10);

    // Exact seek, then one frame forward and back.
    const Time at = frameTime(60);
    ASSERT_FALSE(playerFrameAt(*builder, at).isNull());
    EXPECT_EQ(player->currentTime(), at);
    player->nextStep();
    ASSERT_TRUE(runUntil([&] { return player->playerLayer()->currentFrame().time == frameTime(61); }));
    player->preStep();
    player->preStep();
    ASSERT_TRUE(runUntil([&] { return player->playerLayer()->currentFrame().time == frameTime(59); }));

    // A structural edit rebuilds the player; the filed tokens go with the old one.
    builder->updatePlayer();
    EXPECT_TRUE(player->timelineTimeObservers().isEmpty());
}

// The exported pictures of each video format are the player's pictures at the same times.
TEST_F(MainRoad, ExportedFramesMatchThePlayersFramesInEveryVideoFormat) {
    for (const char* name : {"film.mp4", "film.mov"}) {
        SCOPED_TRACE(name);
        const QString path = exportTo(name);
        auto asset = media::Asset::forUrl(path);
        ASSERT_EQ(asset->tracksWithMediaType(media::MediaType::Video).size(), 1);
        EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::Video)[0].naturalSize(), QSize(kWidth, kHeight));
        EXPECT_NEAR(asset->duration().seconds(), 6.0, 0.1);
        for (int frame : kCompareFrames) {
            SCOPED_TRACE(frame);
            const QImage exported = fileFrameAt(path, frameTime(frame));
            const QImage played = playerFrameAt(*builder, frameTime(frame));
            ASSERT_FALSE(exported.isNull());
            ASSERT_FALSE(played.isNull());
            EXPECT_GE(psnr(exported, played), kMinPsnr);
        }
    }
}

// The layers really are in the file: picture in picture, sliding text, template background, overlay.
TEST_F(MainRoad, ExportCarriesEveryLayerAtItsTime) {
    const QString path = exportTo("layers.mp4");
    const QImage withPip = fileFrameAt(path, frameTime(45));  // 1.5 s
    const QColor pip = meanColour(withPip, kPipRect.adjusted(10, 10, -10, -10));
    EXPECT_GT(pip.red(), 200);
    EXPECT_LT(pip.green(), 60);
    EXPECT_GT(pip.blue(), 200);
    // 3 s: the window is gone (the test pattern under it holds magenta too, but not only).
    const QColor under = meanColour(fileFrameAt(path, frameTime(90)), kPipRect.adjusted(10, 10, -10, -10));
    EXPECT_GT(std::abs(under.red() - 255) + under.green() + std::abs(under.blue() - 255), 120);

    const QImage layered = fileFrameAt(path, frameTime(102));  // 3.4 s: text, template, overlay
    EXPECT_GT(countNear(layered, kGreen, 80), 30);
    EXPECT_GT(countNear(layered, kBlue, 60), 50 * 15);
    EXPECT_GT(countNear(layered, kRed, 60, kOverlaySquare), kOverlaySquare.width() * kOverlaySquare.height() / 2);
    const QImage beforeOverlay = fileFrameAt(path, frameTime(60));  // 2 s
    EXPECT_LT(countNear(beforeOverlay, kRed, 60, kOverlaySquare), 50);
    const QImage afterText = fileFrameAt(path, frameTime(150));  // 5 s
    EXPECT_LT(countNear(afterText, kGreen, 80), 10);

    // The filter turns the photo grey over its range only.
    // (Above the template's background and left of the overlay's square: layers lie over the filter.)
    const QRect photoOnly(0, 0, 260, 50);
    const QImage filtered = fileFrameAt(path, frameTime(147)).copy(photoOnly);  // 4.9 s
    const QImage plain = fileFrameAt(path, frameTime(168)).copy(photoOnly);     // 5.6 s
    auto saturation = [](const QImage& image) {
        double sum = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4) sum += QColor(image.pixel(x, y)).hsvSaturation();
        return sum;
    };
    EXPECT_LT(saturation(filtered), saturation(plain) * 0.2);
}

// "m4a": the music with its fades, nothing of the muted tracks.
TEST_F(MainRoad, AudioExportPlaysTheMusicAndNothingOfTheMutedTracks) {
    const QString path = exportTo("film.m4a", QString());
    auto asset = media::Asset::forUrl(path);
    EXPECT_TRUE(asset->tracksWithMediaType(media::MediaType::Video).isEmpty());
    const std::vector<float> sound = monoSamples(path);
    ASSERT_GT(sound.size(), size_t(5.5 * kSampleRate));

    const double full = toneAmplitude(sound, 880, 1.0, 2.0);
    EXPECT_GT(full, 0.1);
    // Fade in and fade out.
    EXPECT_LT(rms(sound, 0.0, 0.1), 0.4 * rms(sound, 1.0, 2.0));
    EXPECT_LT(rms(sound, 2.9, 3.0), 0.4 * rms(sound, 1.0, 2.0));
    // The main clips' tones (440, 660 Hz) and the muted track's (660 Hz) are silent under the music ...
    EXPECT_LT(toneAmplitude(sound, 440, 1.0, 2.0), 0.02 * full + 1e-3);
    EXPECT_LT(toneAmplitude(sound, 660, 2.05, 2.45), 0.02 * full + 1e-3);
    EXPECT_GT(toneAmplitude(sound, 880, 2.05, 2.45), 0.5 * full);
    // ... and where nothing else plays.
    EXPECT_LT(rms(sound, 3.2, 3.9), 0.01);

    // The same film as "mp4" carries the same sound.
    const std::vector<float> fromVideo = monoSamples(exportTo("sound.mp4"));
    EXPECT_NEAR(toneAmplitude(fromVideo, 880, 1.0, 2.0), full, 0.1 * full);
    EXPECT_LT(rms(fromVideo, 3.2, 3.9), 0.01);

    // Unmuting the track brings its tone back.
    builder->setAudioWithTrackIdIsMuted(mutedTrackId, false);
    const std::vector<float> unmuted = monoSamples(exportTo("unmuted.m4a", QString()));
    EXPECT_GT(toneAmplitude(unmuted, 660, 3.2, 3.9), 0.1);
}

// The project's items archived, read back on a cleared builder and exported again give the same film.
TEST_F(MainRoad, ArchivedItemsReadBackGiveTheSameExport) {
    const QString first = exportTo("first.mp4");
    const core::ArchivingResult written =
        core::KeyedArchiver::archivedDataWithRootObject(QVariant(core::variantListFromObjects(items)));
    ASSERT_TRUE(written.ok()) << written.error.message.toStdString();

    builder->clear();
    const core::UnarchivingResult read = core::KeyedUnarchiver::unarchive(written.data);
    ASSERT_TRUE(read.ok()) << read.error.message.toStdString();
    const auto restored = core::objectsFromVariantList<ZQAVBaseItem>(read.root.toList());
    ASSERT_EQ(restored.size(), items.size());
    for (const auto& item : restored) builder->addAssetWithUpdate(item, false);
    runFor(1.5);
    builder->setAudioWithTrackIdIsMuted(1, true);
    builder->setAudioWithTrackIdIsMuted(mutedTrackId, true);
    EXPECT_NEAR(builder->composition()->duration().seconds(), 6.0, 0.05);

    const QString second = exportTo("second.mp4");
    for (int frame : kCompareFrames) {
        SCOPED_TRACE(frame);
        EXPECT_GE(psnr(fileFrameAt(first, frameTime(frame)), fileFrameAt(second, frameTime(frame))), 40.0);
    }
    const std::vector<float> a = monoSamples(first), b = monoSamples(second);
    EXPECT_NEAR(toneAmplitude(b, 880, 1.0, 2.0), toneAmplitude(a, 880, 1.0, 2.0), 0.02);
    EXPECT_LT(rms(b, 3.2, 3.9), 0.01);
}

// The thumbnails the timeline shows come from the clip's own frames; the GPU effects ran without a failure
// note in the engine's log.
TEST_F(MainRoad, ThumbnailsAndLogsOfTheRoad) {
    auto thumb = ZQAssetThumb::create(v1->asset());
    ASSERT_TRUE(thumb);
    std::vector<QImage> pictures;
    thumb->getThunbAtTimeLists({sec(0), sec(1)}, [&](const QImage& image) { pictures.push_back(image); });
    ASSERT_TRUE(runUntil([&] { return pictures.size() == 2; }));
    for (const QImage& picture : pictures) {
        EXPECT_LE(picture.width(), ZQAssetThumb::kBatchWidth);
        EXPECT_LE(picture.height(), ZQAssetThumb::kBatchHeight);
        EXPECT_FALSE(picture.isNull());
    }
    exportTo("logged.mp4");
    QFile log(ZQAVEditLog::editLogPath());
    const QString text = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    EXPECT_FALSE(text.contains("OpenGL effects engine did not start")) << text.toStdString();
    EXPECT_FALSE(text.contains(" : ERRO : ")) << text.toStdString();
}

// Plays the shared builder's timeline for a moment, then exports it to `out`: both must end, and a failed
// export leaves no file behind.
ExportResult playThenExport(ZQAVBuilder& builder, const QString& out) {
    builder.player()->play();
    runFor(0.5);
    builder.player()->pause();
    const ExportResult result = exportTimeline(out, kResolution);
    EXPECT_TRUE(result.finished);
    if (!result.error.isNull()) {
        EXPECT_FALSE(QFile::exists(out));
    }
    return result;
}

// A source cut short or garbled after it went on the timeline (a card pulled out, a copy still running):
// playing and exporting go on without a crash or a hang; the export ends with one report, and a failed
// export leaves no file behind.
TEST(DamagedSource, PlayAndExportEndWhenAClipsFileIsDamagedAfterItWasAdded) {
    enum class Damage { CutShort, Garbled, Removed };
    for (const Damage damage : {Damage::CutShort, Damage::Garbled, Damage::Removed}) {
        SCOPED_TRACE(int(damage));
        QTemporaryDir work;
        const QString source = work.filePath("source.mp4");
        ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), source));
        ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
        builder.clear();
        builder.setPreViewSize(QSizeF(kWidth, kHeight));
        auto first = ZQAVVideoItem::create(QUrl::fromLocalFile(source), range(0, 2), sec(0));
        auto second = ZQAVVideoItem::create(fixtureUrl("clip_av.mov"), range(0, 1), sec(2));
        builder.addAsset(first);
        builder.addAsset(second);
        first->updateTransitionType(ZQAVTransitionTypeCopyMachine);
        runFor(0.5);

        QFile file(source);
        const qint64 size = file.size();
        switch (damage) {
            case Damage::CutShort:
                ASSERT_TRUE(file.resize(size / 3));
                break;
            case Damage::Garbled: {
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.seek(size / 4);
                file.write(QByteArray(int(size / 2), '\x5a'));
                file.close();
                break;
            }
            case Damage::Removed:
                ASSERT_TRUE(file.remove());
                break;
        }
        builder.player()->seekToTime(sec(1));
        const ExportResult result = playThenExport(builder, work.filePath("out.mp4"));
        // A missing file is named in the error; what remains of a damaged one is exported as far as it
        // can be read.
        if (damage == Damage::Removed) {
            EXPECT_TRUE(result.error.message.contains("source.mp4")) << result.error.toString().toStdString();
        }
        builder.clear();
    }
}

// Files that were never readable (not a video, empty) put on the timeline beside a good clip: adding,
// playing and exporting end cleanly.
TEST(DamagedSource, ClipsOfUnreadableFilesNeitherCrashNorHangTheRoad) {
    QTemporaryDir work;
    const QString garbage = work.filePath("garbage.mp4"), empty = work.filePath("empty.mov");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 4096; ++i) file.write("not a video ");
        QFile(empty).open(QIODevice::WriteOnly);
    }
    ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
    builder.clear();
    builder.setPreViewSize(QSizeF(kWidth, kHeight));
    builder.addAsset(ZQAVVideoItem::create(fixtureUrl("clip_av.mp4"), range(0, 1), sec(0)));
    for (const QString& path : {garbage, empty})
        builder.addAsset(ZQAVVideoItem::create(QUrl::fromLocalFile(path), range(0, 1), sec(1)));
    builder.addAsset(ZQAVVideoStackItem::create(QUrl::fromLocalFile(garbage), range(0, 1), sec(0)));
    builder.addAsset(ZQAVAudioItem::create(QUrl::fromLocalFile(empty), range(0, 1), sec(0)));
    runFor(0.5);
    playThenExport(builder, work.filePath("out.mp4"));
    builder.clear();
}

}  // namespace
