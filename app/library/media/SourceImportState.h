// SourceImportState — what the import sheet and the workers that analyse its files share: the cancel flag
// and the record on show, under one mutex. `owner` is the sheet; only the main thread reads or clears it,
// so steps the workers hand over do nothing once the sheet is gone.
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <memory>
#include <mutex>

class ZQSourceImportController;

struct SourceImportState {
    std::mutex mutex;
    bool canceled = false;
    std::shared_ptr<ZQResourceEntity> currentItem;

    ZQSourceImportController* owner = nullptr;  // main thread only
};
