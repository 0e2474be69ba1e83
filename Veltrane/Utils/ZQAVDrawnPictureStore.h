// ZQAVDrawnPictureStore — pictures of picture files at the size they are drawn, each decoded from its file
// once for every size drawn from it and shared by all who draw it: the photo clips of the preview and of an
// export (each drawing on its own compositor's thread, the export from copies of the clips), copies and
// split halves of a clip, pictures fitted with ZQAVCommonUtil::getImageRefWith. The decoder reduces the
// picture as it reads it (ImageDecode::readFileReduced: a large JPEG never sits whole in memory), then it
// is scaled to the drawn size as ZQAVCommonUtil scales a picture (over black), so it looks as the same
// picture scaled from its whole decode.
//
// A picture is found again while anyone holds it and while it is among the ones used lately (bounded in
// bytes); threads that ask for one picture at once share one decode; a file changed on disk (its size or
// modification time) is decoded anew. A file the decoder cannot reduce as it reads (anything but a JPEG:
// a HEIC, a PNG) is decoded whole for every size, so its whole decode is kept among the ones used lately
// too, within the same bound, and another size drawn from it soon after (the preview's, then the
// export's) is scaled from that rather than decoded again: the same pixels, one decode. The process-wide
// store is ZQAVCommonUtil::drawnPictures(); any thread.
//
//   const auto drawn = ZQAVCommonUtil::drawnPictures().picture(path, QSize(960, 720));
//   if (!drawn.picture) report(drawn.error);
#pragma once

#include "Veltrane/Utils/ZQAVPictureFileKey.h"
#include "platform/core/Error.h"
#include "platform/graphics/ImageDecode.h"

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

    explicit ZQAVDrawnPictureStore(qint64 recentBytes);

    // The first picture of `path`, its orientation applied, scaled to exactly `size`.
    Drawn picture(const QString& path, const QSize& size);

    // The latest decodes (at most kKeptDecodes), oldest first.
    QList<Decode> decodes() const;
    // Forgets every picture and decode; pictures still held stay with their holders.
    void clear();

  private:
    // A picture: its file as it stood when it was asked for, and the size it is drawn at (an empty size: the
    // file's whole decode).
    struct Key {
        ZQAVPictureFileKey file;
        QSize size;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept {
        return qHashMulti(seed, key.file, key.size.width(), key.size.height());
    }

    Picture find(const Key& key);
    void keep(const Key& key, const Picture& picture);
    Drawn decode(const Key& key);
    // The picture `key` is drawn from: the file's kept whole decode, else a decode reduced to no less than
    // four times the drawn size (kept when the decoder cannot reduce the file).
    graphics::DecodedImage source(const Key& key);

    mutable std::mutex mutex_;     // guards the fields below
    QCache<Key, Picture> recent_;  // cost in KiB
    QHash<Key, std::weak_ptr<const QImage>> held_;
    QHash<Key, std::shared_future<Drawn>> decoding_;
    QList<Decode> decodes_;
};
