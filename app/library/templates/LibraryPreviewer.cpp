/*
 * Forwards each preview request to the engine's current player. The player is looked up on each
 * call and never stored, so a request made while there is none does nothing, and a player that
 * appears later is used without rebuilding the previewer.
 */
#include "app/library/templates/LibraryPreviewer.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

namespace {

class EngineLibraryPreviewer : public LibraryPreviewer {
  public:
    void playWithImageName(const QString& name, bool autoPlay) override {
        if (auto player = ZQAVBuilder::sharedInstance().player()) player->playWithImageName(name, autoPlay);
    }
    void playWithPreViewSource(const QString& path, bool autoPlay) override {
        if (auto player = ZQAVBuilder::sharedInstance().player()) player->playWithPreViewSource(path, autoPlay);
    }
    void playWithTransitionType(int64_t type, bool autoPlay) override {
        if (auto player = ZQAVBuilder::sharedInstance().player()) player->playWithTransitionType(type, autoPlay);
    }
    void playWithGLFilterType(int64_t type, bool autoPlay) override {
        if (auto player = ZQAVBuilder::sharedInstance().player()) player->playWithGLFilterType(type, autoPlay);
    }
};

}  // namespace

// Each call makes a new object; it holds no state, so instances are interchangeable.
std::shared_ptr<LibraryPreviewer> LibraryPreviewer::engine() { return std::make_shared<EngineLibraryPreviewer>(); }
