/*
 * Answers a thumbnail request from a file on disk or, on a miss, from the clip's generator. The
 * calling thread works out the path and notes the generator's cancel count, then a pool job tries
 * the file. A hit goes to the main queue; a miss asks the generator, whose callback queues the
 * saving of a resized copy and hands over the full frame. Cancelling raises the count, and the
 * later steps of a miss compare it with the noted one.
 */
#include "app/timeline/ZQImageManger.h"

#include "Veltrane/Edit/ZQAssetThumb.h"
#include "ZQToolsKit/Tools/ImageExtension.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "app/project/AppSettings.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "platform/core/MainQueue.h"
#include "platform/core/WorkerPool.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// Each generator's cancel count: a request delivers a generated frame only while the count it started
// with is current, also when its generation began after the cancel.
class CancelCounts {
  public:
    static CancelCounts& shared() {
        static CancelCounts counts;
        return counts;
    }
    // A generator that was not cancelled yet has no entry and reads as 0. An entry whose owner is
    // gone reads as 0 too, so a new generator at a reused address does not inherit the old count.
    uint64_t current(const std::shared_ptr<ZQAssetThumb>& thumb) {
        std::lock_guard lock(mutex_);
        const auto found = counts_.find(thumb.get());
        return found != counts_.end() && !found->second.owner.expired() ? found->second.count : 0;
    }
    void advance(const std::shared_ptr<ZQAssetThumb>& thumb) {
        std::lock_guard lock(mutex_);
        // The sweep has to come before the increment: it also drops a dead generator's entry at
        // this very address, so the new owner goes from 0 to 1 and differs from the 0 its requests
        // noted.
        for (auto it = counts_.begin(); it != counts_.end();) {
            if (it->second.owner.expired()) it = counts_.erase(it);
            else ++it;
        }
        auto& entry = counts_[thumb.get()];
        entry.owner = thumb;
        ++entry.count;
    }

  private:
    struct Entry {
        // Weak, so the table does not keep a generator alive; the raw pointer used as key is only
        // compared, not followed.
        std::weak_ptr<ZQAssetThumb> owner;
        uint64_t count = 0;
    };
    std::mutex mutex_;
    std::map<const ZQAssetThumb*, Entry> counts_;
};

}  // namespace

QString ZQImageManger::cacheFilePath(const QString& sourcePath, float seconds) {
    return AppSettings::pathForThumbDir() + QLatin1Char('/') + kit::StringExtension::md5(sourcePath) +
           QLatin1Char('/') + TimelineGeometry::thumbnailFileName(seconds);
}

void ZQImageManger::getImageFilePath(const QString& sourcePath, float seconds,
                                     const std::shared_ptr<ZQAssetThumb>& thumb, ImageBlock block) {
    getImageFilePath(sourcePath, seconds, thumb, std::move(block), nullptr);
}

void ZQImageManger::getImageFilePath(const QString& sourcePath, float seconds,
                                     const std::shared_ptr<ZQAssetThumb>& thumb, ImageBlock block,
                                     const RequesterToken& requester) {
    // The path is computed here: AppSettings is a main-thread service.
    const QString filePath = cacheFilePath(sourcePath, seconds);
    // Noted before the job is queued, so a cancel that comes while the job waits still shows as a
    // difference, say 2 here against 3 in the job.
    const uint64_t cancelCount = thumb ? CancelCounts::shared().current(thumb) : 0;
    // Whether the requester has let go of the request (never, for a request without one).
    const auto dropped = [hasRequester = bool(requester), weakRequester = std::weak_ptr<const int>(requester)] {
        // A weak pointer made from an empty token is expired from the start, so the flag is needed
        // to tell a request without a requester from one whose requester is gone.
        return hasRequester && weakRequester.expired();
    };
    core::WorkerPool::global().async([filePath, seconds, thumb, block = std::move(block), cancelCount, dropped]() {
        if (dropped()) return;
        QImage cached(filePath);
        if (!cached.isNull()) {
            // Asked again on the main queue, since the requester may go away while the file is
            // read or this call waits its turn.
            core::MainQueue::async([block, cached, dropped] {
                if (!dropped()) block(cached);
            });
            return;
        }
        QDir().mkpath(QFileInfo(filePath).path());
        // A miss without a generator, or with one cancelled meanwhile, ends here without calling
        // the block, so callers cannot count on an answer.
        if (!thumb || CancelCounts::shared().current(thumb) != cancelCount) return;
        // Weak, so that a callback stored by the generator does not keep that same generator
        // alive.
        std::weak_ptr<ZQAssetThumb> weakThumb = thumb;
        thumb->getThunbAtTimeLists({TimelineGeometry::thumbnailTime(seconds)},
                                   [filePath, block, weakThumb, cancelCount, dropped](const QImage& frame) {
                                       const auto owner = weakThumb.lock();
                                       if (!owner || CancelCounts::shared().current(owner) != cancelCount) return;
                                       // Made all the same: the cache keeps it for whoever asks next.
                                       core::WorkerPool::global().async([frame, filePath] {
                                           const QSizeF size = TimelineGeometry::thumbnailStoredSize(frame.size());
                                           AppSettings::saveImage(kit::ImageExtension::resizeWithNewSize(frame, size),
                                                                  filePath);
                                       });
                                       if (!dropped()) block(frame);
                                   });
    });
}

void ZQImageManger::cancelLoadImageWithAssetThumb(const std::shared_ptr<ZQAssetThumb>& thumb) {
    if (!thumb) return;
    // The count rises before the generator is told to stop, so a frame that still slips out finds
    // its count outdated.
    CancelCounts::shared().advance(thumb);
    thumb->cancelLoadingImage();
}

void ZQImageCollectionViewItem::paint(QPainter& painter, const QRectF& rect) const {
    TimelineLook::drawPictureFitted(painter, image_, rect);
}
