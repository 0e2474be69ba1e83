// ZQReVideoEntity — the media record of a video file: its size, frame rate, data rate and codec, the texts
// of its first audio track, its duration, its first frame as cover and an empty thumbnail folder
// (<thumb folder>/<md5 of the path>) that the timeline fills later.
//
// Made on the calling thread (the main thread for one-file imports, the import's worker for lists); the
// completion runs later on the main thread with YES, also for a file that cannot be read. The cover is
// written on the global worker pool.
//
//   auto record = ZQReVideoEntity::createWithFileUrl(QUrl::fromLocalFile(path), {}, [](bool) { reload(); });
#pragma once

#include "app/library/ResourceMediaFields.h"
#include "app/library/ZQResourceEntity.h"
#include "platform/media/Time.h"

#include <functional>
#include <memory>

namespace media {
class ImageGenerator;
}

class ZQReVideoEntity : public ZQResourceEntity, public ResourceMediaFields {
  public:
    using ProgressHandler = std::function<void(double)>;
    using CompletionHandler = std::function<void(bool)>;

    // An empty record (the database fills it).
    static std::shared_ptr<ZQReVideoEntity> create();
    // The record of a local video file; either block may be empty.
    static std::shared_ptr<ZQReVideoEntity> createWithFileUrl(const QUrl& url, ProgressHandler progress,
                                                              CompletionHandler completion);
    ~ZQReVideoEntity() override;

    QString videoFormat() const { return videoFormat_; }
    void setVideoFormat(const QString& format) { videoFormat_ = format; }
    QString videoPixFrame() const { return videoPixFrame_; }
    void setVideoPixFrame(const QString& size) { videoPixFrame_ = size; }
    QString videoFps() const { return videoFps_; }
    void setVideoFps(const QString& fps) { videoFps_ = fps; }
    QString videoBitRate() const { return videoBitRate_; }
    void setVideoBitRate(const QString& rate) { videoBitRate_ = rate; }

    const ProgressHandler& progressHandler() const { return progressHandler_; }
    const CompletionHandler& completionHandler() const { return completionHandler_; }

    // Cancels the record's pending image generation and removes its thumbnail folder with everything in it
    // (the folder is a cache).
    void cancelImport() override;
    // Makes the thumbnail folder and schedules the completion on the main thread.
    void generateThumbsWithDuration(const media::Time& duration);
    // Creates the folder with its parents when no folder is there; a failure is logged.
    static void makeDir(const QString& path);
    // <thumb folder>/<md5 of filePath>
    QString thumbFolderPath() const;

  private:
    ZQReVideoEntity();
    void readFile(const QUrl& url);

    QString videoFormat_;
    QString videoPixFrame_;
    QString videoFps_;
    QString videoBitRate_;
    std::unique_ptr<media::ImageGenerator> imageGenerator_;
    ProgressHandler progressHandler_;
    CompletionHandler completionHandler_;
};
