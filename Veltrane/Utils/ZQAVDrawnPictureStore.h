// ZQAVDrawnPictureStore — pictures of picture files at the size they are drawn, each decoded from its file
// once for every size drawn from it and shared by all who draw it: the photo clips of the preview and of an
// export (each drawing on its own compositor's thread, the export from copies of the clips), copies and
// split halves of a clip, pictures fitted with ZQAVCommonUtil::getImageRefWith. The decoder reduces a JPEG
// as it reads it (ImageDecode::readFileReduced: a large JPEG never sits whole in memory), then it is scaled
// to the drawn size as ZQAVCommonUtil scales a picture (over black), so it looks as the same picture scaled
// from its whole decode.
//
// A picture is found again while anyone holds it and while it is among the ones used lately (bounded in
// bytes); threads that ask for one picture at once share one decode; a file changed on disk (its size or
// modification time) is decoded anew. A file the decoder cannot reduce as it reads (anything but a JPEG: a
// HEIC, a PNG) is decoded whole, once, for all its sizes: every size asked while that decode runs (the
// preview's, then the export's) waits for it and is drawn from it, and a copy of it is kept among the ones
// used lately for the sizes asked later. The copy is the whole decode where that fits the bound; a larger
// one (a 24 or 48 MP photo) is kept reduced, area-averaged to kKeptPerDrawn times the largest size drawn
// (the picture fitted into the largest frame the program renders), and a size larger than that copy serves
// is decoded anew. Beyond the bound only the pictures someone holds stay, and a whole decode while the sizes
// waiting for it are drawn from it (and its copy is made). The process-wide store is
// ZQAVCommonUtil::drawnPictures(); any thread.
//
//   const auto drawn = ZQAVCommonUtil::drawnPictures().picture(path, QSize(960, 720));
//   if (!drawn.picture) report(drawn.error);
#pragma once

#include "Veltrane/Utils/ZQAVPictureFileKey.h"
#include "platform/core/Error.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <future>
#include <memory>
#include <mutex>

class ZQAVDrawnPictureStore {
  public:
    using Picture = std::shared_ptr<const QImage>;
    struct Drawn {
        Picture picture;  // null when the file cannot be drawn
        core::Error error;
    };
    // One decode from a file: the size it was drawn at and the size the decoder reduced it to.
    struct Decode {
        QString path;
        QSize drawnSize, decodedSize;
    };
    static constexpr int kKeptDecodes = 64;
    // A reduced copy serves a drawn size it is at least this many times as large as, on each side.
    static constexpr int kKeptPerDrawn = 2;

    // `recentBytes` bounds the pictures kept among the ones used lately; `largestDrawnSide` is the longest
    // side any picture is drawn at (the largest frame rendered), which a reduced copy still serves.
    ZQAVDrawnPictureStore(qint64 recentBytes, int largestDrawnSide);

    // The first picture of `path`, its orientation applied, scaled to exactly `size`.
    Drawn picture(const QString& path, const QSize& size);

    // The latest decodes (at most kKeptDecodes), oldest first.
    QList<Decode> decodes() const;
    // Forgets every picture and decode; pictures still held stay with their holders.
    void clear();

  private:
    // A picture: its file as it stood when it was asked for, and the size it is drawn at (an empty size: the
    // copy of the file's whole decode that other sizes are drawn from).
    struct Key {
        ZQAVPictureFileKey file;
        QSize size;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept {
        return qHashMulti(seed, key.file, key.size.width(), key.size.height());
    }
    // A picture kept among the ones used lately: drawn at its key's size, or (under an empty size) a copy
    // of the file's whole decode, whole or reduced, that other sizes are drawn from.
    struct Source {
        Picture picture;  // null on error
        bool whole = false;
        core::Error error;
        // Whether `drawn` may be scaled from this picture as from the whole decode.
        bool serves(const QSize& drawn) const;
    };

    Picture find(const Key& key);
    void keep(const Key& key, const Picture& picture);
    Drawn decode(const Key& key);
    // The picture `key` is drawn from: the file's kept copy where it serves the size, the whole decode in
    // progress, else a decode of its own (whole unless the decoder reduces the file as it reads it).
    Source source(const Key& key);
    Source decodeWhole(const Key& key);
    void record(const Key& key, const QSize& decodedSize);
    // The copy of a whole decode kept for the sizes drawn later, `drawn` among them: the whole, or reduced
    // where the whole is over the bound.
    Source keptCopyOf(const Source& whole, const QSize& drawn) const;

    const qsizetype recentKibibytes_;
    const int largestDrawnSide_;
    mutable std::mutex mutex_;    // guards the fields below
    QCache<Key, Source> recent_;  // cost in KiB
    QHash<Key, std::weak_ptr<const QImage>> held_;
    QHash<Key, std::shared_future<Drawn>> decoding_;
    QHash<ZQAVPictureFileKey, std::shared_future<Source>> decodingWhole_;
    QList<Decode> decodes_;
};
