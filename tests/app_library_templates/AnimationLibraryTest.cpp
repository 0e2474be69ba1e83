// The animation-clip panel against servers on 127.0.0.1: the cached list and its one refresh, what a clip's
// item shows, downloads started by the centre button and by a selection (progress, success, failures that
// leave no file and no ring, a cap from the clip's size, one download per clip), the line that says why no
// clips came or a download failed, with its Retry, thumbnails, the add and the preview.
#include "tests/app_library_templates/TemplatesTestSupport.h"

#include "app/library/LibraryPlist.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/grid/GridThumbnailCache.h"
#include "app/library/grid/ZQInstallView.h"
#include "app/library/templates/AnimationClipDownloads.h"
#include "app/library/templates/LibraryMenu.h"
#include "app/library/templates/ZQAnimationLibraryView.h"
#include "app/project/AppSettings.h"
#include "platform/core/WorkerPool.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "frameworks/ZQCommonUtils/CommSettings.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "tests/frameworks/FakeHttpServer.h"
#include "tests/app_library_templates/ShownToolTip.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace templatestest;

namespace {

// Builds one entry with the keys of the cached list, which differ from the service's own (name,
// file, meta) that servicePage() takes. The thumbnail key is left out when there is none, rather
// than stored as an empty string.
QVariantMap cachedClip(const QString& name, const QString& file, const QString& size = "200 KB",
                       const QString& thumbnail = {}) {
    QVariantMap clip{{"sourceName", name}, {"downFileUrl", file}, {"videoFormat", "640x360"}, {"videoSize", size}};
    if (!thumbnail.isEmpty()) clip.insert("smallThumbnailPath", thumbnail);
    return clip;
}

// Encodes a plain picture in memory. The buffer writes straight into the byte array, so the array
// holds the complete PNG as soon as save() returns.
QByteArray png(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One page of the service holding these web items.
QByteArray servicePage(const QVariantList& items) {
    // The total equals the number of items and the page is number 1 of up to 100 each, so a list
    // of up to 100 items is announced as complete and gives no reason to ask for a second page.
    const QVariantMap answer{
        {"data", QVariantMap{{"items", items},
                             {"statistics", QVariantMap{{"total_count", items.size()},
                                                        {"perpage_count", 100},
                                                        {"current_page", 1}}}}}};
    return QJsonDocument::fromVariant(answer).toJson(QJsonDocument::Compact);
}

// Runs the panel against a cache file and a local server. A test writes the cache, then calls
// showPanel(), which points the service address at a server and returns once the refresh has
// reached it. Clips are then looked up by grid index through clip(), and their views through
// item(). Both need a live panel, so they must not be used between panel_.reset() and the next
// panel.
class AnimationLibraryTest : public PanelFixture {
  protected:
    // The folder is made first because the cache file lies in it. A failed ASSERT here leaves just
    // this helper, not the test that called it.
    void writeCache(const QVariantList& clips) {
        QDir().mkpath(AppSettings::pathForSourceAnimation());
        ASSERT_TRUE(LibraryPlist::writeXmlFile(clips, ZQPlistHelper::animationCachePath()));
    }
    // The panel over the cache, its refresh sent to `service` (which fails it unless told otherwise).
    ZQAnimationLibraryView* showPanel(FakeHttpServer& service) {
        // The address is set before the panel is made, so that its refresh goes to this server.
        // The wait below ends when the request arrives, not when its answer has been handled, so a
        // test that depends on the outcome has to wait for that itself. The check is an EXPECT
        // because a gtest ASSERT cannot be used in a function that returns a value.
        CommSettings::setApiUrl(service.url("/api"));
        auto* panel = show(new ZQAnimationLibraryView);
        EXPECT_TRUE(testsupport::waitUntil([&] { return requestsTo(service, "/api") > 0; }));
        settle();
        return panel;
    }
    // Counts request lines by the start of their target: the leading blank ties the match to the
    // beginning of the path, and whatever follows it is ignored. For "/api", both "GET /api
    // HTTP/1.1" and "GET /api?page=1 HTTP/1.1" count.
    static int requestsTo(const FakeHttpServer& server, const QByteArray& path) {
        int n = 0;
        for (const QByteArray& line : server.requestLines())
            if (line.contains(" " + path)) ++n;
        return n;
    }
    // The cast is unchecked, so panel_ must hold a ZQAnimationLibraryView whenever this is used.
    ZQAnimationLibraryView* panel() const { return static_cast<ZQAnimationLibraryView*>(panel_.get()); }
    std::shared_ptr<ZQReAnimationEntity> clip(int64_t index) const { return panel()->clipAt(index); }
    // The condition is never true, so the whole timeout passes. Tests call this before checking
    // that something did not happen or that a value stayed put, which would prove nothing if
    // checked at once.
    static void waitAMoment() { testsupport::waitUntil([] { return false; }, 200); }
    // The files of the "Animation" folder besides the cache.
    static QStringList clipFolderFiles() {
        // Hidden files are listed too, so a partial download left under a dot name would also be
        // found.
        QStringList files = QDir(AppSettings::pathForSourceAnimation()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("animation.plist");
        return files;
    }
    // isVisibleTo() asks whether the badge would show if the item did, so the answer does not
    // depend on the item's own parents being on screen. An item without a small image view counts
    // as having no badge.
    static bool badgeShown(JXGridViewItem* view) {
        return view->smallImageView() && view->smallImageView()->isVisibleTo(view);
    }

    // Answers the refresh with a server error, so the cached clips stay.
    FakeHttpServer failingService{[](const QByteArray&) { return FakeHttpServer::status(500); }};
};

TEST_F(AnimationLibraryTest, ItemsShowNameTooltipAndDownloadState) {
    writeCache({cachedClip("Big Balloon", "https://cdn.example/big.mp4", "3 MB"),
                cachedClip("Stars", "https://cdn.example/stars.mp4")});
    showPanel(failingService);
    ASSERT_EQ(panel()->dataArray().size(), 2);

    JXGridViewItem* balloon = item(0);
    ASSERT_TRUE(balloon);
    // The tooltip drops the blanks inside each part, so "Big Balloon" becomes "BigBalloon" and "3
    // MB" becomes "3MB", while the title checked next keeps its blank.
    EXPECT_EQ(tooltiptest::hoverToolTip(balloon), "BigBalloon\n3MB\n640x360");
    EXPECT_EQ(balloon->itemTitle(), "Big Balloon");
    EXPECT_EQ(balloon->rightCornerImageName(), "fillterDownLoad");
    EXPECT_EQ(balloon->hoverImageName(), "fillterDownloading");
    EXPECT_TRUE(balloon->needDownLoad());
    EXPECT_TRUE(balloon->selectable());
    EXPECT_TRUE(badgeShown(balloon));

    // Once its file is in the folder, the clip shows as downloaded at the next reload.
    QFile file(clip(1)->previewPath());
    // An empty file is enough: the item's state depends on a file being at previewPath(), not on
    // what it holds. langrageChange() then serves as the way to reload the grid.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    panel()->langrageChange();
    settle();
    EXPECT_EQ(item(1)->hoverImageName(), "addIcons");
    EXPECT_TRUE(item(1)->rightCornerImageName().isNull());
}

TEST_F(AnimationLibraryTest, ARefreshReplacesTheClipsOrFailingKeepsTheCachedOnes) {
    writeCache({cachedClip("Cached One", "https://cdn.example/1.mp4"), cachedClip("Cached Two", "https://cdn.example/2.mp4")});

    // A failed refresh: the cached clips stay on screen.
    showPanel(failingService);
    waitAMoment();
    EXPECT_EQ(panel()->dataArray().size(), 2);
    EXPECT_EQ(item(1)->itemTitle(), "Cached Two");
    // The first panel is destroyed and the helper's state reset before the second half.
    // showPanel() expects a request at the new server, so the second panel has to send a refresh
    // of its own.
    panel_.reset();
    ZQPlistHelper::resetForTesting();

    // A refresh whose answer holds no "mp4" clip empties the grid and the cache.
    const QVariantMap movie{{"name", "Movie"}, {"file", "https://cdn.example/m.mov"},
                            {"meta", QVariantMap{{"width", 10}, {"height", 10}, {"size", 10}}}};
    FakeHttpServer service([&](const QByteArray&) { return FakeHttpServer::ok(servicePage({movie})); });
    showPanel(service);
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel()->dataArray().isEmpty(); }));
    settle();
    EXPECT_EQ(panel()->gridViewNumberOfItemsInSection(panel()->gridView(), 0), 0);
    EXPECT_TRUE(panel()->gridView()->indexesForVisibleItems().isEmpty());
    // The expected value is a QVariant that holds an empty list. An invalid QVariant does not
    // equal it, so a cache that reads back as nothing at all would fail here.
    EXPECT_EQ(LibraryPlist::readFile(ZQPlistHelper::animationCachePath()), QVariant(QVariantList()));
}

TEST_F(AnimationLibraryTest, SelectingAClipDownloadsItWithItsRingThenShowsTheAddButton) {
    const QByteArray body(200000, 'v');
    HeldFileServer files(body, 80000);
    FakeHttpServer other([](const QByteArray&) { return FakeHttpServer::ok("unexpected"); });
    writeCache({cachedClip("Balloon", files.url("/balloon.mp4")), cachedClip("Ready", other.url("/ready.mp4"))});
    showPanel(failingService);
    const QString path = clip(0)->previewPath();

    // Selecting the clip registers the download at once: the next check runs without any wait in
    // between.
    press(0);
    EXPECT_TRUE(panel()->downloads().isDownloading(path));
    // The server holds back the second 60 %, so the ring stops at 40 %.
    ASSERT_TRUE(testsupport::waitUntil([&] { return item(0)->installView() && item(0)->progress() >= 0.39f; }));
    waitAMoment();
    // The server has sent 80000 of 200000 bytes, which is 0.4. The wait above accepts 0.39 so that
    // float rounding cannot stall it. The exact value is checked after a pause, when a ring that
    // ran ahead of the received bytes would have shown itself.
    EXPECT_FLOAT_EQ(item(0)->progress(), 0.4f);
    EXPECT_FLOAT_EQ(float(item(0)->installView()->progress()), 0.4f);
    EXPECT_FALSE(item(0)->selectable()) << "the clip cannot be selected while it downloads";
    EXPECT_FALSE(badgeShown(item(0)));
    EXPECT_FALSE(QFile::exists(path)) << "nothing is in place before the download completes";

    files.release();
    // The wait ends as soon as the file is in place. settle() then lets the grid catch up, since
    // the item's image and selectable state are read from the view and not from the clip.
    ASSERT_TRUE(testsupport::waitUntil([&] { return clip(0)->checkLocalFile(); }));
    settle();
    EXPECT_FALSE(panel()->downloads().isDownloading(path));
    EXPECT_TRUE(item(0)->selectable());
    EXPECT_EQ(item(0)->hoverImageName(), "addIcons");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    // The exact list also rules out a leftover partial file. The name on disk follows the clip's
    // name, "Balloon", and not the URL, which ends in a lower-case "balloon.mp4".
    EXPECT_EQ(clipFolderFiles(), QStringList{"Balloon.mp4"});

    // Selecting a clip that is downloaded starts nothing.
    QFile ready(clip(1)->previewPath());
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    press(1);
    waitAMoment();
    // This server would have answered a download with success, so an unwanted start shows in its
    // request lines rather than as a failure.
    EXPECT_TRUE(other.requestLines().isEmpty());
    EXPECT_EQ(files.requests(), 1);
}

TEST_F(AnimationLibraryTest, FailedOrOversizedDownloadsLeaveNoFileAndBringTheBadgeBack) {
    // The header promises 100000 bytes. The reply for /cut.mp4 carries 40000 of them, so the
    // client can tell from the length that the body is incomplete.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n";
    FakeHttpServer clips([&](const QByteArray& path) -> FakeHttpServer::Reply {
        if (path == "/cut.mp4") return {head + QByteArray(40000, 'c'), true};
        if (path == "/missing.mp4") return FakeHttpServer::status(404);
        return FakeHttpServer::ok(QByteArray(200000, 'b'), "video/mp4");  // far more than "1 KB"
    });
    // The first two clips announce a size that fits their replies, so their downloads end through
    // the broken body and the 404. Only the third is meant to run into the cap, with 200000 bytes
    // against "1 KB".
    writeCache({cachedClip("Cut", clips.url("/cut.mp4"), "100 KB"),
                cachedClip("Missing", clips.url("/missing.mp4"), "100 KB"),
                cachedClip("Big", clips.url("/big.mp4"), "1 KB")});
    showPanel(failingService);

    for (int64_t index : {0, 1, 2}) {
        const QString path = clip(index)->previewPath();
        ASSERT_TRUE(item(index));
        item(index)->centerButton()->click();
        EXPECT_TRUE(panel()->downloads().isDownloading(path)) << index;
        EXPECT_FALSE(item(index)->selectable()) << index;
        // The end of the download is awaited through the download list, because a failed one never
        // produces a file to wait for.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !panel()->downloads().isDownloading(path); })) << index;
        settle();
        EXPECT_FALSE(QFile::exists(path)) << index;
        EXPECT_FALSE(clip(index)->checkLocalFile()) << index;
        EXPECT_TRUE(item(index)->selectable()) << index;
        EXPECT_TRUE(item(index)->needDownLoad()) << index;
        EXPECT_TRUE(badgeShown(item(index))) << index;
    }
    EXPECT_TRUE(clipFolderFiles().isEmpty()) << clipFolderFiles().join(", ").toStdString();
    // One request in all: a download stopped by its cap is not started again on its own.
    EXPECT_EQ(requestsTo(clips, "/big.mp4"), 1);
}

// Tries three further starts while the server holds the first download at 10000 of 50000 bytes: a
// direct call, the centre button and a selection. The direct call reports the refusal by returning
// false. For the other two the server's request count, read after a pause, is the evidence.
TEST_F(AnimationLibraryTest, ASecondStartOfTheSameClipIsRefused) {
    HeldFileServer files(QByteArray(50000, 's'), 10000);
    writeCache({cachedClip("Snow", files.url("/snow.mp4"))});
    showPanel(failingService);
    const auto snow = clip(0);

    item(0)->centerButton()->click();
    EXPECT_FALSE(panel()->downloadClip(snow));
    item(0)->centerButton()->click();
    press(0);
    waitAMoment();
    EXPECT_EQ(files.requests(), 1);

    files.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return snow->checkLocalFile(); }));
    // Once done, the clip may be fetched again (for instance after its file was removed).
    QFile::remove(snow->previewPath());
    // The second fetch needs no further release(), and the request count of 2 shows that it went
    // to the server instead of reusing the first result.
    EXPECT_TRUE(panel()->downloadClip(snow));
    ASSERT_TRUE(testsupport::waitUntil([&] { return snow->checkLocalFile(); }));
    EXPECT_EQ(files.requests(), 2);
}

TEST_F(AnimationLibraryTest, TheCapFollowsTheClipsAnnouncedSize) {
    // Each text is read as a whole number of units with the rest cut off, so the cap must admit
    // everything just short of the next unit. "3 MB" may stand for 3999999 bytes, and "0 KB" for
    // 999. The upper bounds leave some slack above that, for instance 4600000 for "3 MB". The
    // limits are qint64 because 2300000000, in the "1 GB" row, does not fit a 32-bit int.
    struct Case {
        const char* text;
        qint64 atLeast;  // the largest file the text may stand for
        qint64 atMost;
    };
    for (const Case& c : {Case{"3 MB", 3'999'999, 4'600'000}, Case{"  2 MB", 2'999'999, 3'500'000},
                          Case{"0 KB", 999, 70'000}, Case{"1 GB", 1'999'999'999, 2'300'000'000}}) {
        const qint64 cap = AnimationClipDownloads::capForSizeText(c.text);
        EXPECT_GE(cap, c.atLeast) << c.text;
        EXPECT_LE(cap, c.atMost) << c.text;
    }
    EXPECT_EQ(AnimationClipDownloads::capForSizeText("large"), 0) << "no size: only the client's own limit";
    EXPECT_EQ(AnimationClipDownloads::capForSizeText(""), 0);
}

TEST_F(AnimationLibraryTest, ThumbnailsArriveInTheBackgroundAndAnOversizedOneIsNotShown) {
    const QByteArray small = png({40, 30}, Qt::green);
    // Half of the picture is held back, which keeps the thumbnail incomplete for as long as the
    // test needs to see the item without an image.
    HeldFileServer greenThumb(small, small.size() / 2);
    // The body is one byte over the limit, the smallest size that has to be refused.
    FakeHttpServer hugeThumb(
        [](const QByteArray&) { return FakeHttpServer::ok(QByteArray(GridThumbnailCache::kMaxThumbnailBytes + 1, 'h')); });
    writeCache({cachedClip("Green", "https://cdn.example/g.mp4", "1 MB", greenThumb.url("/small.png")),
                cachedClip("Huge", "https://cdn.example/h.mp4", "1 MB", hugeThumb.url("/huge.png"))});
    showPanel(failingService);
    // The grid is configured while the thumbnail is still coming.
    ASSERT_TRUE(testsupport::waitUntil([&] { return greenThumb.requests() > 0; }));
    EXPECT_TRUE(item(0)->itemImage().isNull());

    greenThumb.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !item(0)->itemImage().isNull(); }));
    EXPECT_EQ(item(0)->itemImage().size(), QSize(40, 30));
    EXPECT_EQ(item(0)->itemImage().pixelColor(5, 5), QColor(Qt::green));

    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(hugeThumb, "/huge.png") > 0; }));
    waitAMoment();
    // Work still in the pool is finished and its results are delivered before the checks.
    // Otherwise the image could be null merely because nothing had been handled yet.
    core::WorkerPool::global().waitUntilIdle();
    settle();
    EXPECT_TRUE(item(1)->itemImage().isNull());
    EXPECT_FALSE(QFile::exists(GridThumbnailCache::cachePath(hugeThumb.url("/huge.png"))));
    // A reload does not fetch it again.
    panel()->langrageChange();
    waitAMoment();
    // The count is still 1 after the reload, so the refusal is remembered although no cache file
    // was written for it.
    EXPECT_EQ(requestsTo(hugeThumb, "/huge.png"), 1);
}

TEST_F(AnimationLibraryTest, AddingAndPreviewingUseTheClipsLocalFile) {
    HeldFileServer files(QByteArray(30000, 'a'), 1000);
    writeCache({cachedClip("Arrow", files.url("/arrow.mp4")), cachedClip("Done", files.url("/done.mp4"))});
    showPanel(failingService);
    const QString arrowPath = clip(0)->previewPath();
    const QString donePath = clip(1)->previewPath();
    QFile done(donePath);
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.close();
    // The reload lets item(1) show its clip as downloaded before its centre button is clicked. On
    // a clip without a file, the same button starts a download.
    panel()->langrageChange();
    settle();

    apptest::NotificationRecorder recorder({AppNotification::NotificationAddToTrack});
    // The centre button of a downloaded clip adds it as a video file.
    item(1)->centerButton()->click();
    // The menu adds the selected clip whether or not its file is there (the timeline answers a missing one);
    // selecting the clip that is not downloaded starts its download.
    press(0);
    ZQMenu* menu = rightClickMenu(0);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->chooseItemAtIndex(LibraryMenu::kAddToTrack));
    // The recorder keeps the order of the actions: entry 0 comes from the centre button on "Done",
    // entry 1 from the menu on "Arrow". This is an ASSERT because the lines below index both
    // entries.
    ASSERT_EQ(recorder.count(AppNotification::NotificationAddToTrack), 2);
    EXPECT_EQ(recorder.notifications()[0].userInfo, ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, donePath));
    EXPECT_EQ(recorder.notifications()[1].userInfo, ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, arrowPath));
    EXPECT_FALSE(recorder.notifications()[1].object.isValid());
    // The server has let go of 1000 of 30000 bytes, so the notification for this clip was sent
    // without waiting for its download.
    EXPECT_FALSE(QFile::exists(arrowPath));

    // The menu's preview and a double click preview the local file on the player.
    menu = rightClickMenu(0);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->chooseItemAtIndex(LibraryMenu::kPreview));
    doubleClick(1);
    EXPECT_EQ(previewer->calls, (QStringList{"source:" + arrowPath, "source:" + donePath}));
    // The server is a local of this test and is destroyed before the fixture's panel, so the held
    // download is brought to its end while the server still exists.
    files.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !panel()->downloads().isDownloading(arrowPath); }));
}

TEST_F(AnimationLibraryTest, TheServiceLineSaysWhyNoClipsCameAndRetryRefreshes) {
    const QVariantMap web{{"name", "Comet"}, {"file", "https://cdn.example/comet.mp4"},
                          {"meta", QVariantMap{{"width", 640}, {"height", 360}, {"size", 2000}}}};
    FakeHttpServer good([&](const QByteArray&) { return FakeHttpServer::ok(servicePage({web})); });
    QTcpServer closed;  // a port with nobody answering once it is closed
    // Listening without a port number makes the system pick a free one. The address has to be
    // built before close(), because serverPort() answers 0 on a socket that is not listening.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort());
    closed.close();
    struct Case {
        const char* what;
        QString address;
        ZQAnimationLibraryView::Status status;
        const char* key;
    };
    const QList<Case> cases = {
        {"no address set up", QString(), ZQAnimationLibraryView::Status::kNoService, "dlc_no_service"},
        {"the service fails", failingService.url("/api"), ZQAnimationLibraryView::Status::kUnreachable, "dlc_unreachable"},
        {"nobody listens", nobody, ZQAnimationLibraryView::Status::kUnreachable, "dlc_unreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ZQPlistHelper::animationCachePath());  // the clips the last case listed
        ZQPlistHelper::resetForTesting();
        CommSettings::setApiUrl(c.address);
        // The panel is shown directly and not through showPanel(), which waits for a request at a
        // server. Two of these cases never send one to a server that could count it, so the status
        // is awaited instead.
        auto* view = show(new ZQAnimationLibraryView);
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->status() != ZQAnimationLibraryView::Status::kNone; }));
        settle();
        EXPECT_EQ(view->status(), c.status);
        EXPECT_TRUE(view->statusView()->isVisible());
        EXPECT_EQ(view->statusField()->text(), AppSettings::GetAppLang(c.key));
        EXPECT_TRUE(view->retryButton()->isVisible());
        EXPECT_EQ(view->retryButton()->title(), AppSettings::GetAppLang("retry"));
        EXPECT_GE(view->scrollView()->y(), view->statusView()->geometry().bottom()) << "the grid sits below the line";
        EXPECT_TRUE(view->dataArray().isEmpty());
        const QImage picture = view->grab().toImage();
        EXPECT_EQ(picture.size(), view->size());
        // Pictures are written only when the environment variable names a folder. The file name
        // carries the status, so both unreachable cases write to the same file.
        if (qEnvironmentVariableIsSet("VT_SCREENSHOT_DIR"))
            picture.save(QDir(qEnvironmentVariable("VT_SCREENSHOT_DIR")).filePath(QStringLiteral("dlc-%1.png").arg(int(c.status))));

        // With a service that answers, Retry lists its clips and the line goes.
        CommSettings::setApiUrl(good.url("/api"));
        // The address was changed after the panel was made, so the click lists the clip only if
        // Retry reads the setting at that moment.
        QTest::mouseClick(view->retryButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->dataArray().size() == 1; }));
        settle();
        EXPECT_EQ(view->status(), ZQAnimationLibraryView::Status::kNone);
        EXPECT_FALSE(view->statusView()->isVisible());
        // With the line gone, the grid takes back the room at the top.
        EXPECT_EQ(view->scrollView()->y(), 0);
        ASSERT_TRUE(item(0));
        EXPECT_EQ(item(0)->itemTitle(), "Comet");
        // The next case needs a new panel: its wait for a status other than kNone relies on
        // starting from kNone.
        panel_.reset();
    }
}

// The main window makes every panel at start and shows one: the line comes to a panel not shown yet.
TEST_F(AnimationLibraryTest, TheServiceLineThatCameWhileThePanelWasHiddenLeavesTheGridBelowIt) {
    writeCache({cachedClip("Stars", "https://cdn.example/stars.mp4"),
                cachedClip("Snow", "https://cdn.example/snow.mp4")});
    CommSettings::setApiUrl(QString());  // no service: the line says so
    auto* view = new ZQAnimationLibraryView;
    // The view goes to panel_ directly and stays hidden until view->show() below. In Qt
    // isVisible() is false for the children of a hidden parent, so a layout that asked it while
    // the status arrived would leave no room for the line. The size is set here so that the layout
    // has real dimensions to work with.
    panel_.reset(view);
    view->resize(360, 480);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return view->status() != ZQAnimationLibraryView::Status::kNone; }));
    settle();
    view->show();
    settle();
    EXPECT_TRUE(view->statusView()->isVisible());
    EXPECT_GE(view->scrollView()->y(), view->statusView()->geometry().bottom())
        << "the grid sits below the line";
    EXPECT_EQ(view->dataArray().size(), 2) << "the cached clips stay";
}

TEST_F(AnimationLibraryTest, AFailedDownloadHidesItsRingSaysSoAndRetryFetchesItAgain) {
    // The counter, body and header are declared before the server because its handler refers to
    // them, so they outlive it.
    int requests = 0;
    const QByteArray body(100000, 'c');
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n";
    FakeHttpServer clips([&](const QByteArray&) -> FakeHttpServer::Reply {
        // The first answer breaks off at 40 %; the second is whole.
        if (++requests == 1) return {head + body.left(40000), true};
        return FakeHttpServer::ok(body, "video/mp4");
    });
    writeCache({cachedClip("<b>Cut</b> short", clips.url("/cut.mp4"), "100 KB")});
    showPanel(failingService);
    // The failed refresh sets a status of its own. Waiting for it first keeps it from arriving
    // later and replacing the download's status checked below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel()->status() != ZQAnimationLibraryView::Status::kNone; }));
    const QString path = clip(0)->previewPath();
    // hoverToolTip() reads the text as Qt would render it. Had the name been passed on as markup,
    // the tags would be gone and "Cutshort" would remain.
    EXPECT_EQ(tooltiptest::hoverToolTip(item(0)), "<b>Cut</b>short\n100KB\n640x360") << "the name as written";

    item(0)->centerButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !panel()->downloads().isDownloading(path); }));
    settle();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(!item(0)->installView() || !item(0)->installView()->isVisible()) << "no veil or pie stays";
    EXPECT_TRUE(badgeShown(item(0)));
    EXPECT_EQ(panel()->status(), ZQAnimationLibraryView::Status::kDownloadFailed);
    EXPECT_EQ(panel()->statusField()->text(), AppSettings::GetAppLang("dlc_download_failed").arg("<b>Cut</b> short"));
    // A QLabel left to detect its format could render the clip's name as markup. Plain text shows
    // the tags as written.
    EXPECT_EQ(panel()->statusField()->textFormat(), Qt::PlainText);

    // The button follows the status: after a failed download it fetches that clip again, whereas
    // after a failed refresh it asks the service for the list.
    QTest::mouseClick(panel()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return clip(0)->checkLocalFile(); }));
    settle();
    EXPECT_EQ(requests, 2);
    // The retried download clears the line altogether. The earlier status of the failed refresh
    // does not come back.
    EXPECT_EQ(panel()->status(), ZQAnimationLibraryView::Status::kNone);
    EXPECT_FALSE(panel()->statusView()->isVisible());
    EXPECT_TRUE(!item(0)->installView() || !item(0)->installView()->isVisible());
    EXPECT_EQ(item(0)->hoverImageName(), "addIcons");
}

TEST_F(AnimationLibraryTest, ARingStaysWithItsClipWhenTheGridReusesViews) {
    HeldFileServer files(QByteArray(100000, 'r'), 40000);
    QVariantList clips;
    // Forty clips make the grid taller than its viewport, so that scrolling to the end takes clip
    // 0 out of view and its view can serve another clip.
    for (int k = 0; k < 40; ++k)
        clips.append(cachedClip(QStringLiteral("Clip %1").arg(k), files.url(QStringLiteral("/c%1.mp4").arg(k))));
    writeCache(clips);
    showPanel(failingService);
    const QString path = clip(0)->previewPath();
    auto ringShown = [](JXGridViewItem* view) { return view && view->installView() && view->installView()->isVisible(); };

    item(0)->centerButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return item(0)->progress() >= 0.39f; }));
    EXPECT_TRUE(ringShown(item(0)));
    // Scrolled to the end, the views are reused for other clips: none of them shows a ring.
    QScrollBar* bar = panel()->scrollView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    const QList<int64_t> shown = panel()->gridView()->indexesForVisibleItems();
    // Without this check the loop below would pass on an empty list, having looked at no item.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(0));
    for (int64_t index : shown) EXPECT_FALSE(ringShown(item(index))) << index;
    // Back at the top the downloading clip shows its ring again.
    bar->setValue(0);
    settle();
    EXPECT_TRUE(ringShown(item(0)));
    // The ring resumes at 40000 of 100000 bytes, so its progress belongs to the clip's download
    // and is not lost with the view that showed it before.
    EXPECT_FLOAT_EQ(float(item(0)->installView()->progress()), 0.4f);
    for (int64_t index : panel()->gridView()->indexesForVisibleItems()) {
        if (index != 0) {
            EXPECT_FALSE(ringShown(item(index))) << index;
        }
    }

    files.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return clip(0)->checkLocalFile(); }));
    settle();
    EXPECT_FALSE(ringShown(item(0))) << "a finished download leaves no ring";
}

}  // namespace
