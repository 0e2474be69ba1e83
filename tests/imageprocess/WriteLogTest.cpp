// The engine's file log: off until enabled; once on, one line per message ("date - text" and CR LF),
// rolled over at 10 MB with at most 3 backups; shut down with the engine.
#include "ImageProcess/writelog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(EngineLog, StaysOffUntilEnabledThenWritesRollsAndStopsAtShutdown) {
    QTemporaryDir dir;
    const QString path = dir.filePath("openGlLog.log");
    const std::string pathText = path.toStdString();

    WriteLogNew("before enabling");
    EXPECT_FALSE(QFileInfo::exists(path)) << "no file while the log is off";

    InitLogNew(pathText.c_str(), 0);
    WriteLogNew("enabled with 0");
    EXPECT_FALSE(QFileInfo::exists(path)) << "enable 0 leaves it off";

    InitLogNew(pathText.c_str(), 1);
    WriteLogNew("imageprocess init finish");
    WriteErrorLogNew("glCompileShader: bad");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QRegularExpression line("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3} - imageprocess init finish\\r\\n"
                                  "\\S+ \\S+ - glCompileShader: bad\\r\\n$");
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();

    const QString other = dir.filePath("second.log");
    InitLogNew(other.toStdString().c_str(), 1);
    WriteLogNew("still the first file");
    EXPECT_FALSE(QFileInfo::exists(other)) << "a second enable changes nothing";

    // 12 MB of lines: one roll-over at 10 MB, and never more than 3 backups.
    const std::string big(100 * 1024, 'x');
    for (int i = 0; i < 120; ++i) WriteLogNew(big.c_str());
    EXPECT_TRUE(QFileInfo::exists(path + ".1"));
    EXPECT_FALSE(QFileInfo::exists(path + ".4"));
    EXPECT_LT(QFileInfo(path).size(), 10 * 1024 * 1024 + 200 * 1024);

    UnInitLogNew();
    const qint64 size = QFileInfo(path).size();
    WriteLogNew("after shutdown");
    EXPECT_EQ(QFileInfo(path).size(), size) << "nothing is written after the shutdown";
}

}  // namespace
