// GridThumbnailCache — the pictures of animation clips' thumbnail URLs, for their grid items and drag
// images, fetched in the background with ZQWebrix::downloadFile into a cache file in the thumbnail folder,
// decoded on the global worker pool and kept in memory. A lookup never waits: it answers the picture when it
// is at hand and otherwise starts one load (once per URL: from the cache file when there is one, else a
// fetch) and answers none; kImageReady tells when the picture has come. Only http(s) addresses are fetched
// (ZQWebrix refuses the rest), a file larger than kMaxThumbnailBytes is neither fetched nor decoded, and a
// URL that gave no picture is not tried again. Main thread only (the decoding runs on the pool).
#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

class GridThumbnailCache {
  public:
    // Posted on the main thread, without an object, when the picture of a URL has come; user info
    // {kUrlKey: the URL}.
    static inline const QString kImageReady = QStringLiteral("GridThumbnailCacheImageReady");
    static inline const QString kUrlKey = QStringLiteral("url");
    // Thumbnails are small; a larger file is refused by the fetch and never decoded.
    static constexpr qint64 kMaxThumbnailBytes = 4 * 1024 * 1024;

    static GridThumbnailCache& shared();

    // The picture when at hand; none (and a load started) otherwise.
    QImage imageForUrl(const QString& url);
    void prefetch(const QString& url) { imageForUrl(url); }
    // The file the picture of a URL is kept in.
    static QString cachePath(const QString& url);
    // Forgets the pictures in memory, the failed URLs and the loads under way (tests).
    void reset();

  private:
    void decode(const QString& url, const QString& path);
    void finish(const QString& url, const QImage& image);

    QHash<QString, QImage> images_;
    QSet<QString> loading_;
    QSet<QString> failed_;
    quint64 generation_ = 0;
};
