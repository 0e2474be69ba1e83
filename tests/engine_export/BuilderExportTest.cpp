// The export of the builder's own timeline: the exporter reaches the builder and its player itself.
#include "ExportTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Export/ZQAssetExport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace exporttest;

TEST(BuilderExport, ExportsTheBuildersTimelineAtTheAskedSizeAndPutsThePreviewSizeBack) {
    ClockScope scope;
    ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
    builder.clear();
    builder.addAssetWithUpdate(
        ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")),
                              media::TimeRange::make(media::Time::zero(), media::Time::make(1, 1)),
                              media::Time::zero()),
        false);
    driveFor(scope.clock, 1.0);
    const QSize previewSize = builder.videoComposition()->renderSize();

    QTemporaryDir dir;
    const QString out = dir.filePath("film.mp4");
    std::vector<core::Error> completions;
    ZQAssetExport exporter;
    exporter.asyncExportWithOutputPath(out, "128x72", {},
                                       [&](const core::Error& e) { completions.push_back(e); });
    EXPECT_EQ(builder.videoComposition()->renderSize(), QSize(128, 72));
    ASSERT_TRUE(driveUntil(scope.clock, [&] { return !completions.empty(); }));
    driveFor(scope.clock, 0.5);
    ASSERT_EQ(completions.size(), 1u);
    ASSERT_TRUE(completions[0].isNull()) << completions[0].toString().toStdString();
    EXPECT_EQ(builder.videoComposition()->renderSize(), previewSize);

    auto asset = media::Asset::load(out);
    ASSERT_EQ(asset->tracksWithMediaType(media::MediaType::Video).size(), 1);
    EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::Video)[0].naturalSize(), QSize(128, 72));
    EXPECT_NEAR(asset->duration().seconds(), builder.composition()->duration().seconds(), 0.05);
    builder.clear();
}
