// ZQAVPictureCache — pictures kept by file path for ZQAVCommonUtil's picture loading. Bounded by the bytes
// of the pictures it holds: when a new picture would pass the bound, the pictures used longest ago are
// dropped, and a picture larger than the whole bound is not kept at all, so opening many large pictures
// cannot exhaust memory. A process-wide pair of these lives in ZQAVCommonUtil; thread-safe.
#pragma once

#include <QCache>
#include <QImage>
#include <QString>

#include <mutex>
#include <optional>

class ZQAVPictureCache {
  public:
    explicit ZQAVPictureCache(qint64 maxBytes);

    std::optional<QImage> picture(const QString& path);
    // Answers whether the picture was kept (a null or too large one is not).
    bool insert(const QString& path, const QImage& image);
    void remove(const QString& path);
    void clear();

    bool contains(const QString& path) const;
    qint64 maxBytes() const;
    qint64 totalBytes() const;
    qsizetype count() const;

  private:
    mutable std::mutex mutex_;
    QCache<QString, QImage> cache_;  // cost in KiB
};
