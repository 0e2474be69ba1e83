// ZQAVExportRunner — what the export progress dialog needs of an export: start it with an output path and
// a resolution, pause, resume and cancel it. The program's runner is the engine's ZQAssetExport of the
// builder's timeline; tests install a factory that makes runners whose reports they drive. Each dialog
// makes one runner and owns it. Main thread only.
#pragma once

#include "platform/core/Error.h"

#include <QString>

#include <functional>
#include <memory>

class ZQAssetExportTimeline;

class ZQAVExportRunner {
  public:
    using ProgressBlock = std::function<void(double fraction)>;
    // A null error means the file is written.
    using CompletionBlock = std::function<void(const core::Error& error)>;
    using Factory = std::function<std::unique_ptr<ZQAVExportRunner>()>;

    virtual ~ZQAVExportRunner() = default;
    // Returns at once; progress reports fractions 0 to 1; the completion runs once unless cancelled.
    virtual void asyncExportWithOutputPath(const QString& outputPath, const QString& videoSolution,
                                           ProgressBlock progressHandler, CompletionBlock completion) = 0;
    virtual void pauseExport() = 0;
    virtual void resumeExport() = 0;
    virtual void cancelExport() = 0;

    // A new runner from the installed factory (the builder's export when none is installed).
    static std::unique_ptr<ZQAVExportRunner> make();
    // Replaces the factory; an empty one restores the builder's export.
    static void setFactory(Factory factory);
    // A runner over the engine's exporter of `timeline` (the builder's timeline when null).
    static std::unique_ptr<ZQAVExportRunner> engineRunner(
        std::shared_ptr<ZQAssetExportTimeline> timeline = {});
};
