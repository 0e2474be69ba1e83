/*
 * Supplies the object that runs an export: make asks the factory set through setFactory, or else
 * builds an EngineRunner, which hands each call straight to the ZQAssetExport it owns.
 */
#include "app/dialogs/ZQAVExportRunner.h"

#include "Veltrane/Export/ZQAssetExport.h"

namespace {

class EngineRunner : public ZQAVExportRunner {
  public:
    // A null timeline selects the engine's default constructor. The pointer is tested before it is
    // moved from, so the test sees the caller's value.
    explicit EngineRunner(std::shared_ptr<ZQAssetExportTimeline> timeline)
        : export_(timeline ? std::make_unique<ZQAssetExport>(std::move(timeline))
                           : std::make_unique<ZQAssetExport>()) {}

    void asyncExportWithOutputPath(const QString& outputPath, const QString& videoSolution,
                                   ProgressBlock progressHandler, CompletionBlock completion) override {
        export_->asyncExportWithOutputPath(outputPath, videoSolution, std::move(progressHandler),
                                           std::move(completion));
    }
    void pauseExport() override { export_->pauseExport(); }
    void resumeExport() override { export_->resumeExport(); }
    void cancelExport() override { export_->cancelExport(); }

  private:
    std::unique_ptr<ZQAssetExport> export_;
};

ZQAVExportRunner::Factory& factory() {
    static ZQAVExportRunner::Factory instance;
    return instance;
}

}  // namespace

std::unique_ptr<ZQAVExportRunner> ZQAVExportRunner::make() {
    if (factory()) return factory()();
    return engineRunner();
}

// An empty function brings make back to the engine; runners already made are not affected.
void ZQAVExportRunner::setFactory(Factory newFactory) {
    factory() = std::move(newFactory);
}

std::unique_ptr<ZQAVExportRunner> ZQAVExportRunner::engineRunner(
    std::shared_ptr<ZQAssetExportTimeline> timeline) {
    return std::make_unique<EngineRunner>(std::move(timeline));
}
