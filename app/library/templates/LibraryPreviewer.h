// LibraryPreviewer — where the library panels send a preview of an entry: by default the engine's player
// (ZQAVBuilder::sharedInstance().player()), which shows the entry without touching the timeline. Tests hand
// a panel a recorder instead. Main thread only.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class LibraryPreviewer {
  public:
    virtual ~LibraryPreviewer() = default;

    virtual void playWithImageName(const QString& name, bool autoPlay) = 0;
    virtual void playWithPreViewSource(const QString& path, bool autoPlay) = 0;
    virtual void playWithTransitionType(int64_t type, bool autoPlay) = 0;
    virtual void playWithGLFilterType(int64_t type, bool autoPlay) = 0;

    // The previewer on the engine's player.
    static std::shared_ptr<LibraryPreviewer> engine();
};
