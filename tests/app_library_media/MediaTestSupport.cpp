/*
 * Gives each media library test an empty store and an 800 by 600 host window, then takes them down
 * in reverse, with background work ended before the store is reset.
 */
#include "tests/app_library_media/MediaTestSupport.h"

#include "app/library/ZQDatabaseUtil.h"
#include "app/library/media/ZQSourceImportController.h"
#include "platform/core/WorkerPool.h"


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
    ZQSourceImportController::waitForAnalyses();
    // Work that ends here may still post results to the main loop, so a second drain runs before
    // the store is reset.
    core::WorkerPool::global().waitUntilIdle();
    drain();
    ZQDatabaseUtil::resetForTesting();
    apptest::AppFixture::TearDown();
}

QString MediaFixture::copyFixture(const QString& fixtureName, const QString& folder, const QString& name) {
    return mediatest::copyFixture(root(), fixtureName, folder, name);
}

bool MediaFixture::stored(const QString& path) {
    return ZQDatabaseUtil::instance().isSourceExistWithPath(path);
}

}  // namespace mediatest
