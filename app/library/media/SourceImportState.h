// SourceImportState — what the import sheet and its list worker share: the cancel flag, the record being
// read, and the index of the last record whose settle step ran, all under one mutex with the condition
// the worker waits on. `owner` is the sheet; only the main thread reads or clears it, so steps the worker
// hands over do nothing once the sheet is gone.
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class ZQSourceImportController;

struct SourceImportState {
    std::mutex mutex;
    std::condition_variable condition;
    bool canceled = false;
    std::shared_ptr<ZQResourceEntity> currentItem;
    int64_t settledIndex = -1;

    ZQSourceImportController* owner = nullptr;  // main thread only
};
