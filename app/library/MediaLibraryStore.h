// MediaLibraryStore — the application kit's AppMediaLibrary on the media library's store: whether a file is
// recorded, recording a dropped file as a video, audio or picture record, and a picture's cover (only a
// cover inside the cover folder and no older than the picture counts; an older one is made anew in the
// background). Installed at start-up with AppSettings::setMediaLibrary; holds no
// state of its own, so any thread may use it as the store allows.
#pragma once

#include "app/project/AppMediaLibrary.h"

class MediaLibraryStore : public AppMediaLibrary {
  public:
    bool isSourceExistWithPath(const QString& path) override;
    void insertResource(const QString& path, FileType fileType) override;
    QString imageCoverPath(const QString& path) override;
};
