// AppMediaLibrary — what AppSettings asks of the media library: whether a file is recorded, recording a
// dropped file by its kind, and a picture's cover. The media library installs its implementation at
// start-up (AppSettings::setMediaLibrary); tests install a fake. Called on the main thread.
#pragma once

#include <QString>

class AppMediaLibrary {
  public:
    // The kinds of a library record (the media library's `ZQResourceFileType`).
    enum FileType : int { kAudio = 1, kVideo = 2, kPicture = 3 };

    virtual ~AppMediaLibrary() = default;
    virtual bool isSourceExistWithPath(const QString& path) = 0;
    // Makes the record of that kind for the file (its properties read as the import does) and inserts it.
    virtual void insertResource(const QString& path, FileType fileType) = 0;
    // The cover file of a picture's record; empty when there is no record or no cover.
    virtual QString imageCoverPath(const QString& path) = 0;
};
