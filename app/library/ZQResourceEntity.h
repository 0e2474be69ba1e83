// ZQResourceEntity — the media library's record of one imported file: where it is, its size, its kind and
// its cover. The base of ZQReVideoEntity, ZQReAudioEntity and ZQReImageEntity; never made as itself.
//
// Every field but the kind and the cancel flag is display text, formatted once when the record is made from
// a file and stored as such in the library database (ZQDatabaseUtil), which rebuilds records from rows with
// the plain `create()` and the setters. Records are shared (std::shared_ptr); one thread uses a record at a
// time, except `cancelImport`, which any thread may call while an import reads the flag.
#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <cstdint>

// The record's kind; also the "type" column of the database. The library uses 0 for "every kind".
enum ZQResourceFileType : int64_t {
    ZQResourceFileTypeAll = 0,
    ZQResourceFileTypeAudio = 1,
    ZQResourceFileTypeVideo = 2,
    ZQResourceFileTypeImage = 3,
};

class ZQResourceEntity {
  public:
    virtual ~ZQResourceEntity() = default;
    ZQResourceEntity(const ZQResourceEntity&) = delete;
    ZQResourceEntity& operator=(const ZQResourceEntity&) = delete;

    // Decimal milliseconds since 1970 when the record was made; unique among the records this process made
    // and the rows of the library database (a record made in the same millisecond as an earlier one takes
    // the next free number). Keys the database row and names the cover file.
    QString fid() const { return fid_; }
    void setFid(const QString& fid) { fid_ = fid; }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    QString filePath() const { return filePath_; }
    virtual void setFilePath(const QString& path) { filePath_ = path; }
    QString fileSize() const { return fileSize_; }
    void setFileSize(const QString& size) { fileSize_ = size; }
    // The record's cover JPEG in the cover folder; null when the record has none.
    QString coverPath() const { return coverPath_; }
    void setCoverPath(const QString& path) { coverPath_ = path; }
    int64_t fileType() const { return fileType_; }
    void setFileType(int64_t type) { fileType_ = type; }

    bool isCanceledImport() const { return canceledImport_.load(); }
    // Marks the record as cancelled; the import does not store it.
    virtual void cancelImport();

    // The file's size in bytes; 0 when nothing is at the path.
    static int64_t fileSizeAtPath(const QString& path);

  protected:
    ZQResourceEntity() = default;
    // Fills the path (through setFilePath), the fid, the name and the size text from a local file URL.
    void initWithFileUrl(const QUrl& url);
    // <cover folder>/<fid>.jpg
    QString coverPathForFid() const;

  private:
    QString fid_;
    QString fileName_;
    QString filePath_;
    QString fileSize_;
    QString coverPath_;
    int64_t fileType_ = 0;
    std::atomic<bool> canceledImport_{false};
};
