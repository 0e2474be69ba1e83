#include "tests/app_library_media/MediaTestSupport.h"

#include "app/library/ZQDatabaseUtil.h"
#include "platform/core/WorkerPool.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace mediatest {

void MediaFixture::SetUp() {
    apptest::AppFixture::SetUp();
    ZQDatabaseUtil::resetForTesting();
    host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("host"));
    host->resize(800, 600);
}

void MediaFixture::TearDown() {
    host.reset();  // deletes the sheets still attached, which stops their workers
    drain();
    core::WorkerPool::global().waitUntilIdle();
    drain();
    ZQDatabaseUtil::resetForTesting();
    apptest::AppFixture::TearDown();
}

QString MediaFixture::copyFixture(const QString& fixtureName, const QString& folder, const QString& name) {
    const QString dir = QDir(root()).filePath(folder);
    QDir().mkpath(dir);
    const QString target = QDir(dir).filePath(name);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(testsupport::fixture(fixtureName), target)) << fixtureName.toStdString();
    return target;
}

bool MediaFixture::pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool MediaFixture::advanceUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        advance(0.05);
        QThread::msleep(1);
    }
    return true;
}

bool MediaFixture::stored(const QString& path) {
    return ZQDatabaseUtil::instance().isSourceExistWithPath(path);
}

}  // namespace mediatest
