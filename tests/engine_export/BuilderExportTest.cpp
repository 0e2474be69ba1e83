// The export of the builder's own timeline: the exporter reaches the builder and its player itself, draws
// the timeline as it was when it started, and gives the stack layers back as they were.
#include "BuilderTimelineTest.h"
#include "ExportTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Export/ZQAssetExport.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace exporttest;

namespace {

media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

std::shared_ptr<ZQAVVideoItem> clip(double start, double seconds) {
    return ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")),
                                 media::TimeRange::make(media::Time::zero(), sec(seconds)), sec(start));
}

class BuilderExport : public BuilderTimelineTest {
  protected:
    // Starts an export to `name` and answers its exporter; completions land in `completions`.
    std::unique_ptr<ZQAssetExport> start(const QString& name, const QString& size) {
        auto exporter = std::make_unique<ZQAssetExport>();
        exporter->asyncExportWithOutputPath(dir.filePath(name), size, {},
                                            [this](const core::Error& e) { completions.push_back(e); });
        return exporter;
    }
    bool reported(size_t count) {
        return driveUntil(scope.clock, [&] { return completions.size() >= count; });
    }

    std::vector<core::Error> completions;
};

}  // namespace

TEST_F(BuilderExport, ExportsTheBuildersTimelineAtTheAskedSizeAndPutsThePreviewSizeBack) {
    builder().addAssetWithUpdate(clip(0, 1), false);
    driveFor(scope.clock, 1.0);
    const QSize previewSize = builder().videoComposition()->renderSize();

    auto exporter = start("film.mp4", "128x72");
    EXPECT_EQ(builder().videoComposition()->renderSize(), QSize(128, 72));
    ASSERT_TRUE(reported(1));
    driveFor(scope.clock, 0.5);
    ASSERT_EQ(completions.size(), 1u);
    ASSERT_TRUE(completions[0].isNull()) << completions[0].toString().toStdString();
    EXPECT_EQ(builder().videoComposition()->renderSize(), previewSize);

    auto asset = media::Asset::load(dir.filePath("film.mp4"));
    ASSERT_EQ(asset->tracksWithMediaType(media::MediaType::Video).size(), 1);
    EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::Video)[0].naturalSize(), QSize(128, 72));
    EXPECT_NEAR(asset->duration().seconds(), builder().composition()->duration().seconds(), 0.05);
}

TEST_F(BuilderExport, EditsWhileExportingDoNotReachTheFilmsFrames) {
    // Two clips, the first coloured and dissolving into the second, the second trimmed.
    auto first = clip(0, 2);
    auto second = clip(2, 1.5);
    builder().addAssetWithUpdate(first, false);
    builder().addAssetWithUpdate(second, false);
    driveFor(scope.clock, 0.5);
    first->setSaturation(0.2);
    first->setBrightness(0.3);
    first->updateTransitionType(ZQAVTransitionTypeDissolve);
    second->setFlipHorizontal(true);
    driveFor(scope.clock, 0.5);

    auto reference = start("reference.mp4", "160x90");
    ASSERT_TRUE(reported(1));
    ASSERT_TRUE(completions[0].isNull()) << completions[0].toString().toStdString();
    driveFor(scope.clock, 0.5);

    auto edited = start("edited.mp4", "160x90");
    // During the warm-up: colours, transition and flip change.
    first->setSaturation(1.0);
    first->setBrightness(-0.5);
    first->updateTransitionType(ZQAVTransitionTypeNone);
    second->setFlipHorizontal(false);
    // Once the session writes: the second clip goes, the first changes colour again.
    ASSERT_TRUE(driveUntil(scope.clock, [&] { return edited->exportSession() != nullptr; }));
    builder().removeAssetWithUpdate(second, false);
    first->setHue(2.0);
    first->setCropFrame(QRectF(0, 0, 40, 30));
    ASSERT_TRUE(reported(2));
    ASSERT_TRUE(completions[1].isNull()) << completions[1].toString().toStdString();

    const std::vector<media::VideoFrame> want = framesOf(dir.filePath("reference.mp4"));
    const std::vector<media::VideoFrame> got = framesOf(dir.filePath("edited.mp4"));
    ASSERT_GE(want.size(), 100u);  // 3.5 s at 30 frames a second
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].time, want[i].time);
        EXPECT_LT(meanDifference(got[i].image, want[i].image), kEncodeTolerance);
    }
    // The edits are on the live timeline: the preview shows them.
    EXPECT_EQ(builder().getAllMainTrackItems().size(), 1);
}

TEST_F(BuilderExport, AClipOfAMirroredRecordingIsExportedMirrored) {
    // The file stores 320x180 pictures and shows them transposed: a 180x320 portrait whose top-left
    // corner, with the frame-number block, is the stored top-left corner.
    const QString path = testsupport::fixture("clip_mirrored.mp4");
    builder().addAssetWithUpdate(
        ZQAVVideoItem::create(QUrl::fromLocalFile(path), media::TimeRange::make(media::Time::zero(), sec(1)),
                              sec(0)),
        false);
    driveFor(scope.clock, 0.5);
    auto exporter = start("film.mp4", "180x320");
    ASSERT_TRUE(reported(1));
    ASSERT_TRUE(completions[0].isNull()) << completions[0].toString().toStdString();

    const std::vector<media::VideoFrame> stored = framesOf(path);
    const std::vector<media::VideoFrame> got = framesOf(dir.filePath("film.mp4"));
    ASSERT_GE(got.size(), 25u);
    ASSERT_GE(stored.size(), got.size());
    for (size_t i = 0; i < got.size(); i += 6) {
        SCOPED_TRACE(i);
        const QImage shown = stored[i].image.transformed(QTransform(0, 1, 1, 0, 0, 0));
        ASSERT_EQ(got[i].image.size(), shown.size());
        EXPECT_EQ(mediatest::frameNumber(got[i].image), int(i));
        // The same picture, and not its mirror image (the file's turn alone).
        EXPECT_LT(meanDifference(got[i].image, shown), 4 * kEncodeTolerance);
        EXPECT_GT(meanDifference(got[i].image, shown.mirrored(true, false)), 8 * kEncodeTolerance);
    }
}

TEST_F(BuilderExport, StackLayersKeepTheirPreviewFramesWhateverEndsTheExportAndWhenTheLayoutComes) {
    enum class End { Done, Failed, Cancelled };
    struct Case {
        const char* name;
        End end;
        bool buildFirst;  // buildWithTracks right before the export, its layout due while it runs
    };
    const Case cases[] = {
        {"done, build after", End::Done, false},           {"failed, build after", End::Failed, false},
        {"cancelled, build after", End::Cancelled, false}, {"done, build before", End::Done, true},
        {"failed, build before", End::Failed, true},       {"cancelled, build before", End::Cancelled, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder().clear();
        completions.clear();
        builder().addAssetWithUpdate(clip(0, 1), false);
        auto text = ZQAVTextLayerItem::create(QStringLiteral("Veltrane"), 36, sec(0.2));
        builder().addAsset(text);
        driveFor(scope.clock, 1.5);
        ASSERT_NE(text->contentLayer(), nullptr);
        const QRectF previewFrame = text->contentLayer()->frame();
        auto player = builder().player();

        auto rebuild = [&] { builder().buildWithTracks(builder().store().allTracks()); };
        if (c.buildFirst) rebuild();
        const QString name =
            c.end == End::Failed ? QStringLiteral("nowhere/film.mp4") : QStringLiteral("film.mp4");
        auto exporter = start(name, "1280x720");
        EXPECT_TRUE(player->effectLayersLentToExport());
        if (c.end == End::Cancelled) {
            // Past the rebuild's layout step (1 s), still in the warm-up.
            driveFor(scope.clock, 1.05);
            EXPECT_TRUE(player->effectLayersLentToExport());
            exporter->cancelExport();
        } else {
            ASSERT_TRUE(reported(1));
            EXPECT_EQ(completions[0].isNull(), c.end == End::Done);
        }
        driveFor(scope.clock, 0.3);
        EXPECT_FALSE(player->effectLayersLentToExport());
        EXPECT_EQ(player->exportWScale(), 0.0);
        if (!c.buildFirst) rebuild();
        driveFor(scope.clock, 1.5);
        ASSERT_NE(text->contentLayer(), nullptr);
        const QRectF now = text->contentLayer()->frame();
        EXPECT_NEAR(now.x(), previewFrame.x(), 1e-6);
        EXPECT_NEAR(now.y(), previewFrame.y(), 1e-6);
        EXPECT_NEAR(now.width(), previewFrame.width(), 1e-6);
        EXPECT_NEAR(now.height(), previewFrame.height(), 1e-6);
        EXPECT_TRUE(player->syncLayer()->sublayers().contains(
            std::static_pointer_cast<graphics::Layer>(text->contentLayer())));
    }
}

TEST_F(BuilderExport, ASettledTimelineIsWrittenFromTheRequestAndALayerStillDueWaitsForTheWarmUp) {
    builder().addAssetWithUpdate(clip(0, 1), false);
    driveFor(scope.clock, 1.5);
    ASSERT_FALSE(builder().hasPendingSteps());
    auto player = builder().player();
    const auto preview = player->avplayer();
    ASSERT_NE(preview, nullptr);

    // Nothing due: the session writes at once, and the warm-up never plays beside it; the preview is left
    // as the warm-up leaves it: paused at 0.11 s, the sound on, showing that frame.
    auto settled = start("settled.mp4", "160x90");
    EXPECT_NE(settled->exportSession(), nullptr);
    settled->pauseExport();  // the report waits: the export is still under way through the warm-up's time
    bool played = false;
    for (int turn = 0; turn < 20; ++turn) {  // 2 s, past the warm-up's 0.6 s + 0.5 s
        driveFor(scope.clock, 0.1);
        played = played || player->isPlaying();
    }
    EXPECT_FALSE(played);
    EXPECT_NE(settled->exportSession(), nullptr);
    EXPECT_EQ(preview->rate(), 0.0);
    EXPECT_EQ(preview->currentTime(), media::Time::make(66, 600));
    EXPECT_EQ(preview->volume(), 1.0);
    settled->resumeExport();
    ASSERT_TRUE(reported(1));
    ASSERT_TRUE(completions[0].isNull()) << completions[0].toString().toStdString();
    EXPECT_NEAR(media::Asset::load(dir.filePath("settled.mp4"))->duration().seconds(), 1.0, 1.0 / 30);
    ASSERT_TRUE(driveUntil(scope.clock, [&] {
        return !preview->currentFrame().isNull() &&
               preview->currentFrame().time == media::Time::make(66, 600);
    }));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(preview->volume(), 1.0);

    // A text added just now gets its layer 0.5 s later: the session waits for the warm-up, and by the
    // time it starts the layer is there to be drawn.
    auto text = ZQAVTextLayerItem::create(QStringLiteral("Veltrane"), 36, sec(0.2));
    builder().addAsset(text);
    EXPECT_TRUE(builder().hasPendingSteps());
    auto waiting = start("waiting.mp4", "160x90");
    EXPECT_EQ(waiting->exportSession(), nullptr);
    ASSERT_TRUE(driveUntil(scope.clock, [&] { return player->isPlaying(); }));  // the muted warm-up
    EXPECT_EQ(waiting->exportSession(), nullptr);
    ASSERT_TRUE(driveUntil(scope.clock, [&] { return waiting->exportSession() != nullptr; }));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NE(text->contentLayer(), nullptr);
    ASSERT_TRUE(reported(2));
    EXPECT_TRUE(completions[1].isNull()) << completions[1].toString().toStdString();
}
