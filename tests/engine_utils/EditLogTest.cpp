/*
 * Checks the edit and OpenGL logs by writing lines and reading the files back with linesOf. Each
 * log has its own static path that must be set first; setting it creates the file, and each later
 * call appends one line with time, level and message. The fixture resets both paths after each
 * test so that none writes into another's directory.
 */
#include "Veltrane/Utils/ZQAVEditLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A finished line ends in a newline, so splitting "a\n" gives "a" and an empty string, which
    // is dropped; an empty file gives an empty list. So does an unreadable one, which is why
    // callers check separately that the file exists.
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

class EditLogTest : public ::testing::Test {
protected:
    void TearDown() override {
        ZQAVEditLog::setEditLogPath({});
        ZQAVEditLog::setOpenGLLogPath({});
    }
    QTemporaryDir dir;
};

TEST_F(EditLogTest, SettingAPathCreatesAnEmptyFileAndEachCallAppendsOneLine) {
    const QString path = dir.filePath("editLog.log");
    ZQAVEditLog::setEditLogPath(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(linesOf(path).isEmpty());
    ZQAVEditLog::EditLogI(QString::fromUtf8("x \u00e9"));
    ZQAVEditLog::EditLogW("w");
    ZQAVEditLog::EditLogE("e");
    // Level 7 matches none of the known levels and is logged as INFO.
    ZQAVEditLog::LogWithLevelContentLogPath(7, "seven", path);
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 4);
    const QRegularExpression format(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : (INFO|WARN|ERRO) : (.*)$)");
    const char* words[] = {"INFO", "WARN", "ERRO", "INFO"};
    const QString messages[] = {QString::fromUtf8("x \u00e9"), "w", "e", "seven"};
    for (int i = 0; i < 4; ++i) {
        const auto match = format.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(1), words[i]);
        EXPECT_EQ(match.captured(2), messages[i]);
    }
}

TEST_F(EditLogTest, TurnedOffLogWritesNothingAndADeletedFileComesBackWithOneLine) {
    const QString path = dir.filePath("openGlLog.log");
    ZQAVEditLog::setOpenGLLogPath(path);
    ZQAVEditLog::OpenGLLogI("first");
    // The first line goes with the file. The next call must create it anew, so the log cannot rely
    // on a handle kept open from before.
    ASSERT_TRUE(QFile::remove(path));
    ZQAVEditLog::OpenGLLogE("second");
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(" : ERRO : second"));

    ZQAVEditLog::setEditLogPath({});
    EXPECT_TRUE(ZQAVEditLog::editLogPath().isEmpty());
    ZQAVEditLog::EditLogE("nowhere");
    // This is the OpenGL log, unchanged by the edit log call: the two paths are independent.
    EXPECT_EQ(linesOf(path).size(), 1);
}

TEST_F(EditLogTest, LinesFromTwoThreadsNeverMix) {
    const QString path = dir.filePath("editLog.log");
    ZQAVEditLog::setEditLogPath(path);
    const int perThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // t is copied because the loop variable changes while the thread runs; perThread is a
        // constant and needs no capture.
        threads.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) ZQAVEditLog::EditLogI(QStringLiteral("thread%1-%2").arg(t).arg(i));
        });
    }
    for (auto& thread : threads) thread.join();
    const QStringList lines = linesOf(path);
    // A lost or joined line changes the count of 400, and one broken in the middle fails the
    // pattern below, which must match up to the line's end.
    ASSERT_EQ(lines.size(), 2 * perThread);
    for (const QString& line : lines) EXPECT_TRUE(line.contains(QRegularExpression(" : INFO : thread[01]-\\d+$")));
}

}  // namespace
