// Shared set-up of the library data tests: the kit's throw-away folders and settings, plus fresh library
// singletons for every case, the English texts a case needs, and small record builders.
#pragma once

#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"
#include "tests/app_kit/KitTestSupport.h"

#include <QImage>
#include <QVariantMap>

#include <memory>

namespace librarytest {

class LibraryFixture : public appkit::KitFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes English current with these texts.
    void useEnglish(const QVariantMap& texts);
    // Waits for the covers queued on the global worker pool to be written.
    static void waitForCovers();
    // The picture at the path once written; null after a short wait.
    static QImage coverImage(const QString& path);
};

// Records made field by field, as the store makes them from rows.
std::shared_ptr<ZQReVideoEntity> videoRecord(const QString& path, const QString& fid, const QString& duration = {});
std::shared_ptr<ZQReAudioEntity> audioRecord(const QString& path, const QString& fid, const QString& duration = {});
std::shared_ptr<ZQReImageEntity> imageRecord(const QString& path, const QString& fid);

}  // namespace librarytest
