// ZQAVExportTools — the holder of the process's one export request, shared by the export dialog (which
// writes it) and the export progress dialog (which reads it). Made once on first call (thread-safe) and
// kept for the process; its record is made on first request. Main thread for the record's use.
#pragma once

#include "app/project/ZQAVExportParameter.h"

#include <memory>

class ZQAVExportTools {
  public:
    static ZQAVExportTools& tools();

    // The one record; the same object on every call.
    std::shared_ptr<ZQAVExportParameter> parameter();
    // For tests: drops the record, so that the next request starts empty.
    static void resetForTesting();

  private:
    ZQAVExportTools() = default;
    std::shared_ptr<ZQAVExportParameter> parameter_;
};
