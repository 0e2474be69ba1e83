// GridThumbnailCache — the pictures of animation clips' thumbnail URLs for their drag images, fetched in the
// background with ZQWebrix::downloadFile into a cache file in the thumbnail folder and kept in memory. A
// lookup never waits: it answers the picture when it is at hand and otherwise starts one fetch (once per
// URL) and answers none. Only http(s) addresses are fetched (ZQWebrix refuses the rest). Main thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

class GridThumbnailCache {
  public:
    static GridThumbnailCache& shared();

    // The picture when at hand; none (and a fetch started) otherwise.
    QImage imageForUrl(const QString& url);
    void prefetch(const QString& url) { imageForUrl(url); }
    // The file the picture of a URL is kept in.
    static QString cachePath(const QString& url);
    // Forgets the pictures in memory and the fetches under way (tests).
    void reset();

  private:
    QHash<QString, QImage> images_;
    QSet<QString> fetching_;
    quint64 generation_ = 0;
};
