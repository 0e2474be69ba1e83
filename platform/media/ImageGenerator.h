// media::ImageGenerator — still pictures of an asset's first video track at exact times (no key-frame
// tolerance): the frame whose presentation interval covers the time (within the track but past the last
// frame that decodes, that frame; past the track, a NoSuchTime error), turned upright with the track's
// preferred transform and scaled down to fit a maximum size given with each request (aspect kept; an
// empty size means full size). `imageAtTime` answers synchronously on the calling thread; the batch form
// works on the generator's own worker thread and calls its handler once per requested time, in request
// order, on the main thread (core::MainQueue). `cancelAllImageGeneration` answers every time not yet
// generated with a Cancelled error. Each request decodes with a decoder checked out of the DecoderPool,
// so the generator never shares a decoder with a player or an export.
//
// Owned by one object; its methods may be called from any thread. Destroying it cancels pending work;
// results not yet delivered are then dropped.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/Asset.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <functional>
#include <memory>
#include <mutex>

namespace media {

class ImageGenerator {
public:
    struct Result {
        Time requestedTime;
        Time actualTime;  // presentation time of the frame shown; invalid on error
        QImage image;     // ARGB32 premultiplied, upright; null on error
        core::Error error;
    };
    using Handler = std::function<void(const Result&)>;

    explicit ImageGenerator(std::shared_ptr<const Asset> asset);
    ~ImageGenerator();
    ImageGenerator(const ImageGenerator&) = delete;
    ImageGenerator& operator=(const ImageGenerator&) = delete;

    const std::shared_ptr<const Asset>& asset() const { return asset_; }

    Result imageAtTime(const Time& time, const QSize& maximumSize = QSize()) const;
    void generateImagesAsynchronously(const QList<Time>& times, const QSize& maximumSize, Handler handler);
    void cancelAllImageGeneration();

private:
    struct Worker;
    std::shared_ptr<Worker> startedWorker();
    std::shared_ptr<Worker> existingWorker() const;

    std::shared_ptr<const Asset> asset_;
    mutable std::mutex workerMutex_;  // guards the pointer; the worker is started by the first batch
    std::shared_ptr<Worker> worker_;
};

}  // namespace media
