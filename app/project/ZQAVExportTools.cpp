/*
 * Hands out one shared export record, made on first request; a reset leaves earlier holders with
 * the old one.
 */
#include "app/project/ZQAVExportTools.h"

ZQAVExportTools& ZQAVExportTools::tools() {
    static ZQAVExportTools holder;  // one-time creation is thread-safe
    return holder;
}

std::shared_ptr<ZQAVExportParameter> ZQAVExportTools::parameter() {
    if (!parameter_) parameter_ = std::make_shared<ZQAVExportParameter>();
    return parameter_;
}

void ZQAVExportTools::resetForTesting() {
    tools().parameter_.reset();
}
