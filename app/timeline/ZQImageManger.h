// ZQImageManger — the disk cache of the timeline's video thumbnails. A request for the frame of a file at
// a time is answered from thumb/<md5 of the path>/"%.1f.jpg" (every time that prints the same shares a
// file) or, on a miss, by the clip's generator (ZQAssetThumb) at trunc(t × 600)/600; the generated frame
// is delivered as made and a copy covering 120 × 120 is written (JPEG 0.8, atomically) for later requests.
// A file that does not read as an image counts as a miss and is written over; a missing folder is made.
// Lookups, scaling and writing run on the global worker pool; the block always runs on the main thread.
// Cancelling a generator stops everything it has not delivered yet (cached reads still arrive), for every
// view of its clip. A request may name its requester instead: once the requester's token is gone, the
// request is neither generated nor delivered, and nobody else's requests are touched.
//
// Class functions only; call them on the main thread.
//
//   ZQImageManger::getImageFilePath(path, 4.2f, item->assetThumb(), [tile](const QImage& i) { tile->set(i); });
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QRectF;
class ZQAssetThumb;

class ZQImageManger {
  public:
    using ImageBlock = std::function<void(const QImage& image)>;

    // Held by whoever asks for pictures; dropping it drops the requests made with it.
    using RequesterToken = std::shared_ptr<const int>;

    static void getImageFilePath(const QString& sourcePath, float seconds, const std::shared_ptr<ZQAssetThumb>& thumb,
                                 ImageBlock block);
    static void getImageFilePath(const QString& sourcePath, float seconds, const std::shared_ptr<ZQAssetThumb>& thumb,
                                 ImageBlock block, const RequesterToken& requester);
    static void cancelLoadImageWithAssetThumb(const std::shared_ptr<ZQAssetThumb>& thumb);

    // thumb/<md5 of the source path>/<"%.1f.jpg" of the time>.
    static QString cacheFilePath(const QString& sourcePath, float seconds);
};

// ZQImageCollectionViewItem — one thumbnail tile of a strip: the image it was handed, drawn in its own
// shape, as large as fits in its rectangle and from its left edge, by the clip view that paints the strip
// (tiles are no widgets of their own): an upright portrait frame stays a portrait in a wide tile. An empty
// tile draws nothing. A value; main thread.
class ZQImageCollectionViewItem {
  public:
    QImage representedObject() const { return image_; }
    void setRepresentedObject(const QImage& image) { image_ = image; }
    void paint(QPainter& painter, const QRectF& rect) const;

  private:
    QImage image_;
};
