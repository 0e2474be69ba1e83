// Clip thumbnails decoded on the worker pool while the main thread goes on configuring the grid: many at
// once, from the web and from cache files, each handed to the main thread and shown on its item. Run under
// ThreadSanitizer.
#include "tests/app_library_templates/TemplatesTestSupport.h"

#include "app/library/LibraryPlist.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/grid/GridThumbnailCache.h"
#include "app/library/templates/ZQAnimationLibraryView.h"
#include "app/project/AppSettings.h"
#include "frameworks/ZQCommonUtils/CommSettings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkerPool.h"
#include "tests/frameworks/FakeHttpServer.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace templatestest;

// Qt Network runs its transfers on a thread of its own and hands the data over inside Qt, built without
// ThreadSanitizer, so the buffers Qt allocates for itself and reuses on the main thread are left out of
// its view (as are the raster engine's and EGL's, see the item concurrency suite). The hand-over of the
// decoded pictures from the worker pool to the main thread stays in view.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Network.so\n"
           "called_from_lib:libEGL.so\n";
}

namespace {

constexpr int kClips = 12;

QByteArray png(int shade) {
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(QColor(shade, 255 - shade, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ThumbnailConcurrencyTest : public PanelFixture {};

TEST_F(ThumbnailConcurrencyTest, ManyThumbnailsAreDecodedOffTheMainThreadAndShownOnTheirItems) {
    FakeHttpServer thumbs([](const QByteArray& path) {
        const int n = path.mid(3).split('.').front().toInt();  // "/t/<n>.png"
        return FakeHttpServer::ok(png(n * 20), "image/png");
    });
    QVariantList clips;
    for (int n = 0; n < kClips; ++n)
        clips.append(QVariantMap{{"sourceName", QString("Clip %1").arg(n)},
                                 {"downFileUrl", QString("https://cdn.example/%1.mp4").arg(n)},
                                 {"videoSize", "1 MB"},
                                 {"smallThumbnailPath", thumbs.url(QString("/t/%1.png").arg(n))}});
    QDir().mkpath(AppSettings::pathForSourceAnimation());
    ASSERT_TRUE(LibraryPlist::writeXmlFile(clips, ZQPlistHelper::animationCachePath()));

    QStringList arrivals;
    bool allOnMainThread = true;
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        GridThumbnailCache::kImageReady, [&](const core::Notification& n) {
            allOnMainThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
            arrivals.append(n.userInfo.value(GridThumbnailCache::kUrlKey).toString());
        });

    auto run = [&] {
        arrivals.clear();
        show(new ZQAnimationLibraryView);  // four rows of three: every clip is shown
        EXPECT_TRUE(testsupport::waitUntil([&] { return arrivals.size() >= kClips; }, 10000));
        for (int n = 0; n < kClips; ++n) {
            JXGridViewItem* view = item(n);
            ASSERT_TRUE(view) << n;
            ASSERT_FALSE(view->itemImage().isNull()) << n;
            EXPECT_EQ(view->itemImage().pixelColor(3, 3), QColor(n * 20, 255 - n * 20, 128)) << n;
        }
        panel_.reset();
    };
    // From the web, then (a fresh cache in memory) from the cache files.
    run();
    const int fetched = int(thumbs.requestLines().size());
    EXPECT_GE(fetched, kClips);
    GridThumbnailCache::shared().reset();
    ZQPlistHelper::resetForTesting();
    run();
    EXPECT_EQ(thumbs.requestLines().size(), fetched) << "cache files are decoded, not fetched again";

    EXPECT_TRUE(allOnMainThread);
    core::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace
