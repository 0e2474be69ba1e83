/*
 * Decodes still pictures either on the calling thread or, for batches, on one worker thread that
 * the first batch starts. Both ways run the same generate function; the worker hands it a decoder
 * lease that it keeps from one request to the next, a synchronous call one of its own. Requests
 * pass to the worker through a queue under its mutex. Cancelling raises a batch number instead of
 * emptying the queue, so the worker still answers each cancelled request in its turn.
 */
#include "platform/media/ImageGenerator.h"

#include "platform/core/MainQueue.h"
#include "platform/media/AssetError.h"
#include "platform/media/DecoderPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace media {

namespace {

// Never enlarges: with a maximum of 320x320, a 1920x1080 picture becomes 320x180 and a 200x100 one
// stays as it is. A maximum with either side zero or negative sets no limit.
QImage fitted(const QImage& image, const QSize& maximumSize) {
    if (maximumSize.width() <= 0 || maximumSize.height() <= 0) return image;
    if (image.width() <= maximumSize.width() && image.height() <= maximumSize.height()) return image;
    return image.scaled(maximumSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The lease is the caller's: an empty one is filled from the pool on first need and left filled,
// so that the next call with it skips the checkout.
ImageGenerator::Result generate(const Asset& asset, const Time& time, const QSize& maximumSize, VideoDecoderLease& decoder) {
    ImageGenerator::Result result;
    result.requestedTime = time;
    if (!asset.isReadable()) {
        result.error = asset.error();
        return result;
    }
    const QList<AssetTrack> tracks = asset.tracksWithMediaType(MediaType::Video);
    if (tracks.isEmpty()) {
        result.error = makeAssetError(AssetError::NoTrack, QStringLiteral("\"%1\" has no video.").arg(asset.path()));
        return result;
    }
    const AssetTrack& track = tracks.first();
    if (!decoder) {
        DecoderPool::VideoCheckout checkout = DecoderPool::shared().checkOutVideo(track, time);
        if (!checkout.decoder) {
            result.error = checkout.error;
            return result;
        }
        decoder = std::move(checkout.decoder);
    }
    VideoDecoder::Result frame = decoder->frameAt(time);
    if (frame.frame.isNull() && VideoDecoder::endsTheFrames(frame.error)) {
        // A time of the track past its last frame that decodes (its last packets are damaged, or its
        // frames stop short of the length the file states) shows that frame, as a clip's segment does
        // there. Past the track there is no frame, however its last packets fared.
        if (!track.timeRange().containsTime(time)) {
            frame.error = makeAssetError(
                AssetError::NoSuchTime,
                QStringLiteral("No frame at %1 s: the video ends before it.").arg(time.seconds()));
        } else if (VideoDecoder::Result last = decoder->lastFrame(); !last.frame.isNull()) {
            // When no last frame can be had either, the first decoding error stands and is
            // reported below.
            frame = std::move(last);
        }
    }
    if (!frame.error.isNull()) {
        result.error = frame.error;
        return result;
    }
    QImage upright = frame.frame.image;
    // Turned before it is fitted, since the limit applies to the upright picture: 1920x1080 turned
    // by a quarter and limited to 320x180 must end 180 high, while fitting first would leave it
    // 320 high.
    if (!track.preferredTransform().isIdentity())
        upright = upright.transformed(track.preferredTransform(), Qt::SmoothTransformation);
    result.image = fitted(upright, maximumSize);
    // The time of the frame shown, which can lie before the time asked for.
    result.actualTime = frame.frame.time;
    return result;
}

}  // namespace

// The mutex guards the queue, the batch numbers and the stop flag; the asset is set before the
// thread starts and only read afterwards.
struct ImageGenerator::Worker {
    struct Request {
        Time time;
        QSize maximumSize;
        Handler handler;
        uint64_t batch;
    };
    std::shared_ptr<const Asset> asset;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Request> pending;
    uint64_t cancelledUpTo = 0;  // batches numbered at or below this are cancelled
    uint64_t nextBatch = 1;
    bool stopping = false;
    std::thread thread;
    // Deliveries run only while this lives: the generator's destruction drops them.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    static void deliver(const std::shared_ptr<int>& alive, Handler handler, Result result) {
        core::MainQueue::async([handler = std::move(handler), result = std::move(result)] { handler(result); },
                               core::QueueGuard(alive));
    }

    void run() {
        VideoDecoderLease decoder;
        std::unique_lock lock(mutex);
        for (;;) {
            // Stopping is looked at before the queue, so requests left at the end are dropped, not
            // generated.
            wake.wait(lock, [&] { return stopping || !pending.empty(); });
            if (stopping) break;
            Request request = std::move(pending.front());
            pending.pop_front();
            // Read under the lock: a cancel that arrives after this point no longer affects this
            // request, which is delivered with its picture.
            const bool cancelled = request.batch <= cancelledUpTo;
            // Decoding runs unlocked, so other threads can queue and cancel meanwhile.
            lock.unlock();
            Result result;
            if (cancelled) {
                result.requestedTime = request.time;
                result.error = makeAssetError(AssetError::Cancelled, QStringLiteral("The image request was cancelled."));
            } else {
                result = generate(*asset, request.time, request.maximumSize, decoder);
            }
            deliver(alive, std::move(request.handler), std::move(result));
            lock.lock();
            // Between batches the decoder goes back to the pool for other users.
            if (pending.empty()) {
                // Requests that arrive while the lock is open are not lost: the wait above checks
                // the queue again before it sleeps.
                lock.unlock();
                decoder.reset();
                lock.lock();
            }
        }
    }
};

ImageGenerator::ImageGenerator(std::shared_ptr<const Asset> asset) : asset_(std::move(asset)) {}

// Made under the lock, so two first batches at once share one worker. Its thread holds only a
// plain pointer, which stays valid because the destructor joins the thread before letting the
// worker go.
std::shared_ptr<ImageGenerator::Worker> ImageGenerator::startedWorker() {
    std::lock_guard lock(workerMutex_);
    if (!worker_) {
        worker_ = std::make_shared<Worker>();
        worker_->asset = asset_;
        worker_->thread = std::thread([w = worker_.get()] { w->run(); });
    }
    return worker_;
}

std::shared_ptr<ImageGenerator::Worker> ImageGenerator::existingWorker() const {
    std::lock_guard lock(workerMutex_);
    return worker_;
}

ImageGenerator::~ImageGenerator() {
    if (!worker_) return;
    {
        std::lock_guard lock(worker_->mutex);
        // Set under the mutex, so the worker cannot miss it between its check and its sleep. The
        // join below waits for a picture already being decoded.
        worker_->stopping = true;
        worker_->pending.clear();
    }
    worker_->wake.notify_all();
    worker_->thread.join();
}

ImageGenerator::Result ImageGenerator::imageAtTime(const Time& time, const QSize& maximumSize) const {
    VideoDecoderLease decoder;
    if (!asset_) return Result{time, Time::invalid(), {}, makeAssetError(AssetError::FileNotFound, QStringLiteral("No asset."))};
    return generate(*asset_, time, maximumSize, decoder);
}

void ImageGenerator::generateImagesAsynchronously(const QList<Time>& times, const QSize& maximumSize, Handler handler) {
    if (!handler || times.isEmpty()) return;
    if (!asset_) return;
    const std::shared_ptr<Worker> worker = startedWorker();
    {
        std::lock_guard lock(worker->mutex);
        const uint64_t batch = worker->nextBatch++;
        for (const Time& t : times) worker->pending.push_back({t, maximumSize, handler, batch});
    }
    worker->wake.notify_one();
}

void ImageGenerator::cancelAllImageGeneration() {
    const std::shared_ptr<Worker> worker = existingWorker();
    if (!worker) return;
    std::lock_guard lock(worker->mutex);
    // After three batches the next number is 4, so batches 1 to 3 are cancelled and a later one
    // runs normally.
    worker->cancelledUpTo = worker->nextBatch - 1;
}

}  // namespace media
