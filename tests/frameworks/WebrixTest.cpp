// The web client against a fake server on 127.0.0.1: answers, errors, redirects, bounds, and downloads that
// complete or are cut short.
#include "FakeHttpServer.h"
#include "TestSupport.h"
#include "frameworks/ZQCommonUtils/ZQWebrix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Filled in by the block that get() passes to the client. The block overwrites error and answer on
// each report, so calls is what reveals a second report.
struct GetResult {
    int calls = 0;
    core::Error error;
    QVariantMap answer;
    bool onMainThread = false;
};

// Starts one GET and waits for its report. The block writes into the local result by reference, so
// the function has to stay here while a report may still come.
GetResult get(const QString& url, const QVariantMap& parameters = {}, const QVariantMap& headers = {}) {
    GetResult result;
    ZQWebrix::GETtWithUrl(url, parameters, headers, [&result](const core::Error& error, const QVariantMap& answer) {
        ++result.calls;
        result.error = error;
        result.answer = answer;
        // Recorded inside the block, because the thread it runs on can't be told afterwards.
        result.onMainThread = QThread::currentThread() == qApp->thread();
    });
    // Nothing has waited for events yet, so a count of 1 here would mean the client called back
    // before returning to its caller. This holds for addresses refused at once too, since those
    // tests also go through get().
    EXPECT_EQ(result.calls, 0) << "the block must not run inside the call";
    EXPECT_TRUE(testsupport::waitUntil([&] { return result.calls > 0; }));
    // Any late second report would arrive in this time.
    testsupport::waitUntil([] { return false; }, 100);
    return result;
}

// Separates progress reports from final ones. A final report is one that has the finished flag or
// carries an error, so success and failure both count in finals.
struct DownloadResult {
    QList<double> progress;  // reports without the finished flag
    int finals = 0;
    bool finished = false;
    core::Error error;
    int reportsAfterFinal = 0;
};

DownloadResult download(const QString& url, const QString& path) {
    DownloadResult result;
    ZQWebrix::downloadFile(url, path, [&result](double progress, bool finished, const core::Error& error) {
        // Tested before finals is raised, so the first final report doesn't count itself. A second
        // final report, or progress after the end, does count.
        if (result.finals > 0) ++result.reportsAfterFinal;
        if (finished || !error.isNull()) {
            ++result.finals;
            result.finished = finished;
            result.error = error;
        } else {
            result.progress.append(progress);
        }
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return result.finals > 0; }));
    // The condition is never true, so the wait runs its full length and gives a stray report time
    // to reach reportsAfterFinal.
    testsupport::waitUntil([] { return false; }, 100);
    return result;
}

class WebrixTest : public ::testing::Test {
protected:
    // The limits are shared by the whole process. Resetting them before and after each test keeps
    // a small cap set in one test from failing the next, even when an assertion ends a test early.
    void SetUp() override { ZQWebrix::setLimits({}); }
    void TearDown() override { ZQWebrix::setLimits({}); }
    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // folder, which is removed along with the fixture.
    QTemporaryDir dir;
};

TEST_F(WebrixTest, GetSendsParametersAndHeadersAndAnswersTheDictionaryOnce) {
    FakeHttpServer server([](const QByteArray&) { return FakeHttpServer::ok(R"({"data":{"items":[1,2]},"n":3})"); });
    ASSERT_TRUE(server.isListening());
    const GetResult result =
        get(server.url("/api"), {{"type", 1001}, {"action", "get-elements"}, {"lang", "en"}}, {{"X-Test", "yes"}});
    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.error.isNull()) << result.error.message.toStdString();
    EXPECT_TRUE(result.onMainThread);
    EXPECT_EQ(result.answer.value("n").toInt(), 3);
    EXPECT_EQ(result.answer.value("data").toMap().value("items").toList().size(), 2);
    ASSERT_EQ(server.requestLines().size(), 1);
    const QByteArray line = server.requestLines().first();
    // A request line reads "GET /api?... HTTP/1.1", so the second piece between blanks is the
    // target. Values are then looked up by name, which leaves the order of parameters open. The
    // number 1001 has to arrive as the text "1001".
    const QUrlQuery query(QUrl(QString::fromLatin1(line.split(' ').value(1))).query());
    EXPECT_EQ(query.queryItemValue("type"), "1001");
    EXPECT_EQ(query.queryItemValue("action"), "get-elements");
    EXPECT_EQ(query.queryItemValue("lang"), "en");
    EXPECT_TRUE(server.requestHeads().first().contains("X-Test: yes"));
}

TEST_F(WebrixTest, GetParameterValuesArriveAsTheyWereGiven) {
    FakeHttpServer server([](const QByteArray&) { return FakeHttpServer::ok("{}"); });
    ASSERT_TRUE(server.isListening());
    // Characters a server would read differently if they went out bare: "+" as a blank, "&" and "=" as
    // separators, "%" as the start of an escape, "#" as the end of the query.
    const QVariantMap parameters{{"plus", "C++ 1+1"}, {"and", "rock&roll"},
                                 {"equals", "a=b"},   {"percent", "100%2B"},
                                 {"hash", "#tag"},    {"text", QString::fromUtf8("café ü")},
                                 {"a+key", "x"}};
    const GetResult result = get(server.url("/api?fixed=1"), parameters);
    EXPECT_TRUE(result.error.isNull()) << result.error.message.toStdString();
    ASSERT_EQ(server.requestLines().size(), 1);
    // Kept as raw bytes, because a parsed URL could hide how the characters were escaped on the
    // wire.
    const QByteArray target = server.requestLines().first().split(' ').value(1);
    EXPECT_FALSE(target.contains("C++")) << target.toStdString();
    // Each "+" goes out as %2B and the blank as %20, so "C++ 1+1" becomes C%2B%2B%201%2B1.
    EXPECT_TRUE(target.contains("C%2B%2B%201%2B1")) << target.toStdString();
    // Read back the way a server reads a form query: "+" is a blank, "%XX" a byte.
    QList<std::pair<QString, QString>> received;
    // The split on "&" comes before decoding. Decoding first would turn the escaped "&" of
    // "rock&roll" into a separator and break the pair in two.
    for (const QByteArray& pair : target.mid(target.indexOf('?') + 1).split('&')) {
        auto decode = [](QByteArray part) {
            // Bare "+" is replaced before the percent escapes are decoded. The other way round, a
            // %2B would first become "+" and then a blank. Decoding happens once, so "100%2B" must
            // have been sent as 100%252B to come back unchanged.
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
        };
        received.append({decode(pair.left(pair.indexOf('='))), decode(pair.mid(pair.indexOf('=') + 1))});
    }
    EXPECT_EQ(received.value(0), (std::pair<QString, QString>{"fixed", "1"}))
        << "the address's own query stays first";
    QVariantMap got;
    // The first pair belongs to the address itself and is skipped. The rest must equal the given
    // map, keys included, which covers the "+" in "a+key".
    for (const auto& [key, value] : received.mid(1)) got.insert(key, value);
    EXPECT_EQ(got, parameters);
}

// Each case pairs a server reply with the error code it must give. The JSON array is valid JSON,
// but its top level is not a dictionary, so it counts as a bad answer just like broken text.
TEST_F(WebrixTest, GetFailuresComeBackAsOneErrorWithAnEmptyAnswer) {
    struct Case {
        const char* name;
        FakeHttpServer::Reply reply;
        int code;
    };
    const Case cases[] = {
        {"server error", FakeHttpServer::status(500), ZQWebrix::kHttpStatus},
        {"not found", FakeHttpServer::status(404), ZQWebrix::kHttpStatus},
        {"not JSON", FakeHttpServer::ok("<html>hello</html>", "text/html"), ZQWebrix::kBadAnswer},
        {"JSON array", FakeHttpServer::ok("[1,2,3]"), ZQWebrix::kBadAnswer},
        {"truncated JSON", FakeHttpServer::ok(R"({"data": {"items": [)"), ZQWebrix::kBadAnswer},
        {"redirect to ftp", FakeHttpServer::redirect("ftp://127.0.0.1/file"), ZQWebrix::kRedirectRefused},
        {"redirect to a file", FakeHttpServer::redirect("file:///etc/passwd"), ZQWebrix::kRedirectRefused},
    };
    for (const Case& c : cases) {
        // A new server for each case. The handler keeps a reference to c, which lives in the cases
        // array and so outlasts the server.
        FakeHttpServer server([&c](const QByteArray&) { return c.reply; });
        const GetResult result = get(server.url("/api"));
        EXPECT_EQ(result.calls, 1) << c.name;
        EXPECT_EQ(result.error.domain, ZQWebrix::errorDomain()) << c.name;
        EXPECT_EQ(result.error.code, c.code) << c.name << ": " << result.error.message.toStdString();
        EXPECT_TRUE(result.answer.isEmpty()) << c.name;
    }
}

TEST_F(WebrixTest, AddressesOtherThanHttpAreRefusedWithoutARequest) {
    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
                               QStringLiteral("not a url"), QString()}) {
        const GetResult result = get(url);
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.error.code, ZQWebrix::kBadAddress) << url.toStdString();
    }
}

TEST_F(WebrixTest, RedirectToAnotherHttpAddressIsFollowed) {
    // The target is created first because the redirect needs its address. The key "moved" appears
    // in its reply alone, so finding it proves that the second server was reached.
    FakeHttpServer target([](const QByteArray&) { return FakeHttpServer::ok(R"({"moved":true})"); });
    const QByteArray location = target.url("/final").toLatin1();
    FakeHttpServer server([&](const QByteArray&) { return FakeHttpServer::redirect(location); });
    const GetResult result = get(server.url("/start"));
    EXPECT_TRUE(result.error.isNull()) << result.error.message.toStdString();
    EXPECT_TRUE(result.answer.value("moved").toBool());
}

TEST_F(WebrixTest, ConnectionRefusedIsANetworkError) {
    // Listening on port 0 makes the system pick a free port. Once the probe is closed nothing
    // listens there, so a connection to that port is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const GetResult result = get(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.error.code, ZQWebrix::kNetwork);
}

TEST_F(WebrixTest, AnswerLargerThanTheLimitIsRefused) {
    ZQWebrix::Limits limits;
    limits.maxAnswerBytes = 1000;
    ZQWebrix::setLimits(limits);
    // Well-formed JSON of 5010 bytes against a limit of 1000, so size is the sole reason to refuse
    // it.
    const QByteArray big = "{\"pad\":\"" + QByteArray(5000, 'x') + "\"}";
    FakeHttpServer server([&](const QByteArray&) { return FakeHttpServer::ok(big); });
    const GetResult result = get(server.url("/api"));
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.error.code, ZQWebrix::kTooLarge);
}

TEST_F(WebrixTest, DownloadReportsProgressThenExactlyOneFinishAndWritesTheFile) {
    const QByteArray body(300 * 1024, 'a');
    FakeHttpServer server([&](const QByteArray&) { return FakeHttpServer::ok(body, "video/mp4"); });
    const QString path = dir.filePath("clip.mp4");
    const DownloadResult result = download(server.url("/clip.mp4"), path);
    EXPECT_EQ(result.finals, 1);
    EXPECT_EQ(result.reportsAfterFinal, 0);
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.error.isNull()) << result.error.message.toStdString();
    // Progress stays below 1.0 because completion is told by the finished flag. The loop and the
    // sort check also pass when no progress was reported, as a quick transfer may give none.
    for (double p : result.progress) {
        EXPECT_GE(p, 0.0);
        EXPECT_LT(p, 1.0);
    }
    EXPECT_TRUE(std::is_sorted(result.progress.begin(), result.progress.end()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.mp4"});
}

// Runs each failure twice: once to a path that doesn't exist yet, once over an existing file. Both
// go into the same folder, so the final listing also catches remains of the first download.
TEST_F(WebrixTest, FailedDownloadsLeaveNoFileAndKeepAnExistingOne) {
    struct Case {
        const char* name;
        FakeHttpServer::Reply reply;
    };
    // The header promises 100000 bytes but the first case sends 40000, so the client must notice
    // the shortfall and not take the closed connection for the end of the file.
    const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n";
    const Case cases[] = {
        {"cut midway", {header + QByteArray(40000, 'b'), true}},
        {"not found", FakeHttpServer::status(404, "missing")},
        {"redirect to ftp", FakeHttpServer::redirect("ftp://127.0.0.1/clip")},
    };
    for (const Case& c : cases) {
        FakeHttpServer server([&c](const QByteArray&) { return c.reply; });
        QTemporaryDir folder;
        const QString fresh = folder.filePath("fresh.mp4");
        const DownloadResult first = download(server.url("/clip.mp4"), fresh);
        EXPECT_EQ(first.finals, 1) << c.name;
        EXPECT_EQ(first.reportsAfterFinal, 0) << c.name;
        EXPECT_FALSE(first.finished) << c.name;
        EXPECT_FALSE(first.error.isNull()) << c.name;
        EXPECT_FALSE(QFile::exists(fresh)) << c.name;

        const QString existing = folder.filePath("existing.mp4");
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        const DownloadResult second = download(server.url("/clip.mp4"), existing);
        EXPECT_FALSE(second.error.isNull()) << c.name;
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old contents") << c.name;
        old.close();
        // No temporary file is left beside the destination.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existing.mp4"}) << c.name;
    }
}

TEST_F(WebrixTest, DownloadLargerThanTheLimitStopsWithAnError) {
    ZQWebrix::Limits limits;
    limits.maxDownloadBytes = 10000;
    ZQWebrix::setLimits(limits);
    const QByteArray body(50000, 'c');
    FakeHttpServer server([&](const QByteArray&) { return FakeHttpServer::ok(body, "video/mp4"); });
    const QString path = dir.filePath("big.mp4");
    const DownloadResult result = download(server.url("/big.mp4"), path);
    EXPECT_EQ(result.finals, 1);
    EXPECT_EQ(result.error.code, ZQWebrix::kTooLarge);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WebrixTest, APerRequestCapStopsALargerFileAndLetsASmallerOneThrough) {
    const QByteArray body(50000, 'd');
    FakeHttpServer server([&](const QByteArray&) { return FakeHttpServer::ok(body, "image/png"); });
    // Uses the overload that takes a cap for one request. Progress reports are ignored, and it
    // returns at the first final report without waiting for later ones.
    auto capped = [&](qint64 cap, const QString& path) {
        DownloadResult result;
        ZQWebrix::downloadFile(server.url("/t.png"), path, cap, [&result](double, bool finished, const core::Error& e) {
            if (finished || !e.isNull()) {
                ++result.finals;
                result.finished = finished;
                result.error = e;
            }
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.finals > 0; }));
        return result;
    };
    // The body is 50000 bytes, so a cap of 10000 refuses it and the cap of 60000 below lets it
    // through.
    const DownloadResult refused = capped(10000, dir.filePath("small-cap.png"));
    EXPECT_EQ(refused.error.code, ZQWebrix::kTooLarge);
    EXPECT_FALSE(QFile::exists(dir.filePath("small-cap.png")));
    const DownloadResult allowed = capped(60000, dir.filePath("roomy-cap.png"));
    EXPECT_TRUE(allowed.finished) << allowed.error.message.toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath("roomy-cap.png")).size(), body.size());

    // The process-wide limit still holds when the request's own cap is larger.
    ZQWebrix::Limits limits;
    // Now 20000 is below the 50000-byte body while the request allows 60000, so the smaller of the
    // two bounds decides.
    limits.maxDownloadBytes = 20000;
    ZQWebrix::setLimits(limits);
    EXPECT_EQ(capped(60000, dir.filePath("process-limit.png")).error.code, ZQWebrix::kTooLarge);
}

TEST_F(WebrixTest, DownloadIntoAMissingFolderOrFromANonHttpAddressFailsAtOnce) {
    FakeHttpServer server([](const QByteArray&) { return FakeHttpServer::ok("x"); });
    const DownloadResult missingFolder = download(server.url("/x"), dir.filePath("no/such/folder/x.bin"));
    EXPECT_EQ(missingFolder.error.code, ZQWebrix::kFile);
    // No request reached the server, so the destination is checked before anything is sent.
    EXPECT_TRUE(server.requestLines().isEmpty());
    const DownloadResult badAddress = download(QStringLiteral("file:///etc/passwd"), dir.filePath("p"));
    EXPECT_EQ(badAddress.error.code, ZQWebrix::kBadAddress);
    EXPECT_FALSE(QFile::exists(dir.filePath("p")));
}

}  // namespace
