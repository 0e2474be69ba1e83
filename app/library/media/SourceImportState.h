// SourceImportState — what the import sheet and the workers that analyse and store its files share: the
// cancel flag and the record on show, under one mutex, and the lock of the library writes with the paths
// written so far. `owner` is the sheet; only the main thread reads or clears it, so steps the workers hand
// over do nothing once the sheet is gone.
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <QStringList>

#include <memory>
#include <mutex>

class ZQSourceImportController;

struct SourceImportState {
    std::mutex mutex;
    // Held by a worker across its check of `canceled` and its write to the library; Cancel takes it once
    // after setting the flag, so no write happens after Cancel has returned.
    std::mutex storeMutex;
    // The paths written to the library, in the order written; appended under `storeMutex` as each write
    // succeeds, so whoever takes the lock sees every write made, also one whose report to the main thread
    // has not arrived yet.
    QStringList storedPaths;
    bool canceled = false;
    std::shared_ptr<ZQResourceEntity> currentItem;

    ZQSourceImportController* owner = nullptr;  // main thread only
};
