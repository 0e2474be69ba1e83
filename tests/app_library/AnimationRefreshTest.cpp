// The paged refresh of the animation clip list against a fake service on 127.0.0.1: every page in turn,
// the list and cache replaced before the block runs, failures that keep what was there, refreshes that
// always end, and web items that never lead outside the "Animation" folder.
#include "tests/app_library/LibraryTestSupport.h"

#include "app/library/LibraryPlist.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/AppSettings.h"
#include "frameworks/ZQCommonUtils/CommSettings.h"
#include "tests/frameworks/FakeHttpServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace librarytest;

namespace {

// Drives the paged clip refresh of ZQPlistHelper against a local HTTP server and checks which
// pages are requested, what the list and the cache hold afterwards, and whether the block runs.
// webItem and page build the JSON answers, and a handler picks one by the page number in the
// request path. start() points the API address at the server and begins a refresh; refresh() also
// waits for the block and a little longer. The helper is a single shared object, so tests that
// need a clean list reset it first.
QVariantMap webItem(const QString& name, const QString& file, const QString& thumbnail = {}) {
    return {{"name", name},
            {"file", file},
            {"thumbnails", QVariantMap{{"small", thumbnail.isEmpty() ? "https://cdn.example/t.png" : thumbnail}}},
            {"meta", QVariantMap{{"width", 1280}, {"height", 720}, {"size", 3000000}}}};
}

// The three statistics decide whether the refresh asks for another page, so tests steer it by
// passing totals, page sizes or page numbers that do not fit the items.
QByteArray page(const QVariantList& items, qint64 total, qint64 perPage, qint64 current) {
    const QVariantMap answer{
        {"data", QVariantMap{{"items", items},
                             {"statistics", QVariantMap{{"total_count", total},
                                                        {"perpage_count", perPage},
                                                        {"current_page", current}}}}}};
    return QJsonDocument::fromVariant(answer).toJson(QJsonDocument::Compact);
}

int requestedPage(const QByteArray& path) {
    // The request path has no scheme or host, so a made-up one is put in front to let QUrl parse
    // it. A missing page number comes out as 0.
    return QUrlQuery(QUrl("http://host" + QString::fromUtf8(path))).queryItemValue("page").toInt();
}

// A service with `total` clips in pages of 100; `fail` answers that page with an error status.
FakeHttpServer::Handler catalogueService(int total, int failPage = 0) {
    return [total, failPage](const QByteArray& path) {
        const int number = requestedPage(path);
        // The default failPage of 0 matches no page, as the refresh counts from 1.
        if (number == failPage) return FakeHttpServer::status(500);
        QVariantList items;
        // Page n covers the clips from (n - 1) * 100 up to the smaller of total and n * 100. With
        // 250 clips, page 3 holds 200 to 249.
        for (int i = (number - 1) * 100; i < std::min(total, number * 100); ++i)
            items.append(webItem(QString("Clip%1.mp4").arg(i), QString("https://cdn.example/clips/%1.mp4").arg(i)));
        return FakeHttpServer::ok(page(items, total, 100, number));
    };
}

class AnimationRefreshTest : public LibraryFixture {
  protected:
    struct Outcome {
        int calls = 0;
        bool onMainThread = false;
        bool arrayReplacedFirst = false;
        ZQPlistHelper::AnimationList clips;
    };

    // Starts a refresh against the server; the outcome fills in when the block runs.
    std::shared_ptr<Outcome> start(FakeHttpServer& server) {
        EXPECT_TRUE(server.isListening());
        CommSettings::setApiUrl(server.url("/api"));
        // The block holds a share of the outcome, so a call that comes late, even after the test
        // has stopped waiting, still writes to a live object.
        auto outcome = std::make_shared<Outcome>();
        ZQPlistHelper::instance().loadAnimationValueWithBlock([outcome](const ZQPlistHelper::AnimationList& clips) {
            ++outcome->calls;
            outcome->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Compared inside the block because the order is what counts: once the refresh is
            // over, the list would match even if it had been replaced after the call.
            outcome->arrayReplacedFirst = ZQPlistHelper::instance().animationArray() == clips;
            outcome->clips = clips;
        });
        return outcome;
    }
    // A refresh run until its block has come, plus a moment for any late second call.
    Outcome refresh(FakeHttpServer& server) {
        const auto outcome = start(server);
        // A timeout is recorded as a failure but does not stop the test; the outcome then comes
        // back with calls at 0.
        EXPECT_TRUE(testsupport::waitUntil([&] { return outcome->calls > 0; }, 20000));
        settle();
        return *outcome;
    }
    // The condition is never true, so the wait runs its full time. A second call of the block in
    // that time would raise the count above 1.
    static void settle() { testsupport::waitUntil([] { return false; }, 200); }

    static QList<int> pages(const FakeHttpServer& server) {
        QList<int> list;
        // A request line reads "GET path HTTP/1.1", so the word at index 1 is the path.
        for (const QByteArray& line : server.requestLines()) list.append(requestedPage(line.split(' ').value(1)));
        return list;
    }
};

TEST_F(AnimationRefreshTest, EveryPageIsFetchedAndTheListReplacedBeforeTheBlock) {
    // Sets the language that the "lang" check below expects in the query.
    useEnglish({});
    FakeHttpServer server(catalogueService(250));
    const Outcome outcome = refresh(server);
    // 250 clips at 100 a page need three requests, and no fourth is made to find the end.
    EXPECT_EQ(pages(server), QList<int>({1, 2, 3}));
    const QUrlQuery query(QUrl("http://host" + QString::fromUtf8(server.requestLines()[0].split(' ')[1])));
    EXPECT_EQ(query.queryItemValue("type"), "1001");
    EXPECT_EQ(query.queryItemValue("action"), "get-elements");
    EXPECT_EQ(query.queryItemValue("lang"), "en");
    EXPECT_EQ(query.queryItemValue("count"), "100");
    EXPECT_EQ(query.queryItemValue("ver"), "2");
    EXPECT_EQ(query.queryItemValue("platform"), "mac");

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_TRUE(outcome.arrayReplacedFirst);
    ASSERT_EQ(outcome.clips.size(), 250);
    EXPECT_EQ(outcome.clips[0]->storedSourceName(), "Clip0.mp4");
    EXPECT_EQ(outcome.clips[249]->storedSourceName(), "Clip249.mp4");
    EXPECT_EQ(outcome.clips[7]->videoFormat(), "1280x720");
    // The leading spaces are part of the displayed text. 3000000 bytes give 3 MB, so the unit is a
    // million bytes.
    EXPECT_EQ(outcome.clips[7]->videoSize(), "   3 MB");
    EXPECT_EQ(outcome.clips[7]->downFileUrl(), "https://cdn.example/clips/7.mp4");

    // The cache holds the displayed names, so the next start finds the same local files.
    ZQPlistHelper::resetForTesting();
    const auto& reloaded = ZQPlistHelper::instance().animationArray();
    ASSERT_EQ(reloaded.size(), 250);
    // Both paths must agree, or files already downloaded would no longer be found after a restart.
    EXPECT_EQ(reloaded[3]->previewPath(), outcome.clips[3]->previewPath());
    const auto cache = LibraryPlist::readFile(ZQPlistHelper::animationCachePath());
    ASSERT_TRUE(cache);
    const QVariantMap first = cache->toList().value(0).toMap();
    EXPECT_EQ(first.value("sourceName").toString(), "Clip0.mp4");
    EXPECT_EQ(first.value("previewPath").toString(), outcome.clips[0]->previewPath());
    // The cache stores this as a plain 0, while the title and the duration are left out
    // altogether.
    EXPECT_EQ(first.value("checkLocalFile").toLongLong(), 0);
    EXPECT_FALSE(first.contains("title"));
    EXPECT_FALSE(first.contains("duration"));
}

TEST_F(AnimationRefreshTest, AFailedPageKeepsTheListAndTheCache) {
    QVariantMap cached{{"sourceName", "Old.mp4"}, {"downFileUrl", "https://cdn.example/old.mp4"}};
    // The cache file has to be there before the helper is first used here, because that is when it
    // reads its list.
    ASSERT_TRUE(LibraryPlist::writeXmlFile(QVariantList{cached}, ZQPlistHelper::animationCachePath()));
    QFile cacheFile(ZQPlistHelper::animationCachePath());
    ASSERT_TRUE(cacheFile.open(QIODevice::ReadOnly));
    const QByteArray before = cacheFile.readAll();
    cacheFile.close();

    // Pages 1 and 2 succeed before page 3 answers with status 500. The 200 clips already received
    // must be dropped, not shown as a partial list.
    FakeHttpServer server(catalogueService(250, 3));
    const auto outcome = start(server);
    // The wait counts requests because the block must not run on a failure; refresh() would wait
    // for it in vain.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server.requestLines().size() >= 3; }, 20000));
    settle();
    EXPECT_EQ(pages(server), QList<int>({1, 2, 3}));
    EXPECT_EQ(outcome->calls, 0);
    ASSERT_EQ(ZQPlistHelper::instance().animationArray().size(), 1);
    EXPECT_EQ(ZQPlistHelper::instance().animationArray()[0]->storedSourceName(), "Old.mp4");
    ASSERT_TRUE(cacheFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(cacheFile.readAll(), before);

    // A service that cannot be reached at all ends the same way.
    CommSettings::setApiUrl(QString());
    bool called = false;
    ZQPlistHelper::instance().loadAnimationValueWithBlock([&called](const ZQPlistHelper::AnimationList&) { called = true; });
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(called);
    EXPECT_EQ(ZQPlistHelper::instance().animationArray().size(), 1);
}

TEST_F(AnimationRefreshTest, StatisticsThatNeverEndTheRefreshStillEndIt) {
    const QVariantList one{webItem("A.mp4", "https://cdn.example/a.mp4")};
    const struct {
        const char* what;
        std::function<FakeHttpServer::Reply(int)> answer;
        QList<int> pages;
        qsizetype clips;
    } cases[] = {
        {"no page size", [&](int) { return FakeHttpServer::ok(page(one, 500, 0, 1)); }, {1}, 1},
        {"page number stuck", [&](int) { return FakeHttpServer::ok(page(one, 500, 1, 1)); }, {1, 2}, 2},
        {"no statistics", [&](int) { return FakeHttpServer::ok(R"({"data":{"items":[]}})"); }, {1}, 0},
        {"no data", [&](int) { return FakeHttpServer::ok(R"({"other":1})"); }, {1}, 0},
    };
    for (const auto& c : cases) {
        // Each case starts with a new helper, so clips from the one before cannot be counted.
        ZQPlistHelper::resetForTesting();
        const auto answer = c.answer;
        FakeHttpServer server([answer](const QByteArray& path) { return answer(requestedPage(path)); });
        const Outcome outcome = refresh(server);
        EXPECT_EQ(pages(server), c.pages) << c.what;
        EXPECT_EQ(outcome.calls, 1) << c.what;
        EXPECT_EQ(outcome.clips.size(), c.clips) << c.what;
    }
}

TEST_F(AnimationRefreshTest, ARefreshAsksForAtMostAHundredPages) {
    FakeHttpServer server([](const QByteArray& path) {
        const int number = requestedPage(path);
        // A total of 1000000 at one clip a page would mean a million requests; the limit on pages
        // ends it. Reaching that limit counts as a normal end, so the block runs once.
        return FakeHttpServer::ok(page({}, 1000000, 1, number));
    });
    const Outcome outcome = refresh(server);
    EXPECT_EQ(server.requestLines().size(), ZQPlistHelper::kMaxPages);
    EXPECT_EQ(pages(server).last(), ZQPlistHelper::kMaxPages);
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(AnimationRefreshTest, WebItemsNeverLeadOutsideTheAnimationFolder) {
    // The first three names contain path parts, yet those clips stay and get a harmless local
    // path. Items are dropped for a scheme other than https, an ending other than ".mp4" in small
    // letters, an empty name, a name that is not text, or not being a map. A bad thumbnail costs
    // only the thumbnail.
    const QVariantList items{
        webItem("../../x", "https://cdn.example/1.mp4"),
        webItem("a/b", "https://cdn.example/2.mp4"),
        webItem("..", "https://cdn.example/3.mp4"),
        webItem("Local", "file:///etc/passwd.mp4"),
        webItem("Ftp", "ftp://cdn.example/4.mp4"),
        webItem("Upper", "https://cdn.example/5.MP4"),
        webItem("Mov", "https://cdn.example/6.mov"),
        webItem("Thumb", "https://cdn.example/7.mp4", "file:///etc/hosts"),
        webItem("", "https://cdn.example/8.mp4"),
        QVariantMap{{"name", 5}, {"file", "https://cdn.example/9.mp4"}},
        "not an item",
    };
    FakeHttpServer server([items](const QByteArray&) { return FakeHttpServer::ok(page(items, 11, 100, 1)); });
    const Outcome outcome = refresh(server);
    // The canonical form has symbolic links resolved and needs the folder to exist; the preview
    // paths are expected in the same form.
    const QString folder = QDir(AppSettings::pathForSourceAnimation()).canonicalPath();
    QStringList kept;
    for (const auto& clip : outcome.clips) {
        kept.append(clip->downFileUrl());
        // The parent folder must be equal, not just a prefix, so a clip may not land in a
        // subfolder either.
        EXPECT_EQ(QFileInfo(clip->previewPath()).absolutePath(), folder) << clip->previewPath().toStdString();
        EXPECT_TRUE(clip->previewPath().startsWith(folder + "/"));
        EXPECT_FALSE(clip->smallThumbnailPath().startsWith("file:"));
    }
    EXPECT_EQ(kept, QStringList({"https://cdn.example/1.mp4", "https://cdn.example/2.mp4", "https://cdn.example/3.mp4",
                                 "https://cdn.example/7.mp4"}));
    // Index 3 is the clip with the file: thumbnail, the fourth of the 11 items to be kept.
    EXPECT_TRUE(outcome.clips[3]->smallThumbnailPath().isEmpty());
}

}  // namespace
