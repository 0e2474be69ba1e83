// media::Asset — a local media file's metadata: duration, tracks by type, container format, common
// metadata and artwork. `forUrl` answers the pooled asset of a path (AssetPool), so every user of one
// file shares one read of its header; decoding goes through decoders checked out of the DecoderPool.
// A file that cannot be used still gives an asset: `error()` says why (missing, empty, damaged, not
// media, unsupported, refused container) and it has no tracks. Immutable once made; any thread.
//
//   auto asset = media::Asset::forUrl(path);
//   if (!asset->isReadable()) report(asset->error());
//   for (const media::AssetTrack& track : asset->tracksWithMediaType(media::MediaType::Video)) ...
#pragma once

#include "platform/core/Error.h"
#include "platform/media/AssetTrack.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

struct AVFormatContext;

namespace media {

// Size and modification time of a file, to tell a changed file from the one read. Read with stat(),
// which (unlike local-time conversions) is safe on any thread.
struct FileStamp {
    qint64 size = -1;              // -1: no such file
    qint64 modifiedNanoseconds = 0;
    static FileStamp of(const QString& path);
    bool operator==(const FileStamp&) const = default;
};

class Asset {
public:
    // The pooled asset of a local file (a path or a file URL); never null.
    static std::shared_ptr<const Asset> forUrl(const QString& path);
    static std::shared_ptr<const Asset> forUrl(const QUrl& url);
    // Reads the file now, bypassing the pool.
    static std::shared_ptr<const Asset> load(const QString& path);

    const QString& path() const { return path_; }
    QUrl url() const { return QUrl::fromLocalFile(path_); }
    bool isReadable() const { return error_.isNull(); }
    const core::Error& error() const { return error_; }

    // The longest track's end; zero for an unreadable file. A track's duration is its header's claim
    // checked against where its data really ends (a file cut short, a false frame count), or that end
    // where the header tells none.
    Time duration() const { return duration_; }
    // Whether the file holds less than its header claims: a track's data ends well before the duration
    // the header gives it (the durations above are then where the data ends), or, in an MPEG-4 movie,
    // something its own index names is missing: a sample its sample tables or fragments place (that
    // track then ends where its data does), or the end of its movie box or of a fragment's box. Bytes
    // after the movie that hold none of it (padding, a trailer) and a media data box longer than its
    // samples leave it whole. A track the header claims but whose data is missing altogether makes the
    // file unreadable instead (AssetError::Damaged): a movie cut before its first picture is no sound file.
    bool isCutShort() const { return cutShort_; }
    const QList<AssetTrack>& tracks() const { return tracks_; }
    QList<AssetTrack> tracksWithMediaType(MediaType type) const;
    std::optional<AssetTrack> trackWithTrackID(int trackID) const;
    // FFmpeg's name of the container ("mov,mp4,m4a,3gp,3g2,mj2", "mp3", "wav", ...).
    const QString& formatName() const { return formatName_; }
    // Container-level tags (title, artist, creation_time, ...) as text.
    const QVariantMap& metadata() const { return metadata_; }
    // The embedded cover picture; null when there is none.
    const QImage& artwork() const { return artwork_; }

    // What the pool compares to tell a changed file from the one read.
    const FileStamp& fileStamp() const { return fileStamp_; }

private:
    Asset() = default;
    void read();
    // Checks the tracks' durations against the data the file holds (`mustRead`: read it through whatever
    // its size; `guessed`: the durations are FFmpeg's guesses from the bit rate; `isMovie`: an MPEG-4 or
    // QuickTime file); a track without any data is dropped. Answers the tracks the header gives a length
    // that the file holds nothing of.
    QList<AssetTrack> keepTracksWithData(AVFormatContext* ctx, bool mustRead, bool guessed, bool isMovie);
    // Moves the asset's time 0 to the earliest start of its tracks (AssetTrack::timeOrigin).
    void startAtEarliestTrack();

    QString path_;
    core::Error error_;
    Time duration_ = Time::zero();
    bool cutShort_ = false;
    QList<AssetTrack> tracks_;
    QString formatName_;
    QVariantMap metadata_;
    QImage artwork_;
    FileStamp fileStamp_;
};

}  // namespace media
