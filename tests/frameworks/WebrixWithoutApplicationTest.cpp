// The web client in a process without a Qt application object: nothing can be sent, and each call still
// reports exactly once, with an error, instead of dropping its block.
#include "frameworks/ZQCommonUtils/ZQWebrix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WebrixWithoutApplication, GetReportsOnceWithAnError) {
    // Guards the premise: with an application object present, the report would come later and the
    // checks right after the call would run too early.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    int calls = 0;
    core::Error error;
    // Starts non-empty, so the final check proves that the block was handed an empty answer.
    QVariantMap answer{{"stale", true}};
    ZQWebrix::GETtWithUrl("http://127.0.0.1:9/api", {{"q", "a+b"}}, {},
                          [&](const core::Error& e, const QVariantMap& a) {
                              ++calls;
                              error = e;
                              answer = a;
                          });
    // Checked without waiting: no event loop exists to deliver a report later, so the block must
    // run inside the call.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error.domain, ZQWebrix::errorDomain());
    EXPECT_EQ(error.code, ZQWebrix::kNoApplication);
    EXPECT_TRUE(answer.isEmpty());
}

TEST(WebrixWithoutApplication, DownloadReportsOneErrorAndWritesNothing) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    QTemporaryDir dir;
    const QString target = dir.filePath("clip.mp4");
    int reports = 0;
    // Starts true, so reading false later shows that the block really reported it.
    bool finished = true;
    core::Error error;
    ZQWebrix::downloadFile("http://127.0.0.1:9/clip.mp4", target,
                           [&](double, bool done, const core::Error& e) {
                               // Counts progress reports as well, so a total of 1 means the error
                               // came alone.
                               ++reports;
                               finished = done;
                               error = e;
                           });
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(finished);
    EXPECT_EQ(error.code, ZQWebrix::kNoApplication);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
