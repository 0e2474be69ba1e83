/*
 * Builds playable items from a composition or a single media file and readies them for a player.
 * Both create() overloads return an item even for unusable input, which leaves it Failed with an
 * error; otherwise it stays Unknown until load() has compared the source files with their recorded
 * stamps and made the reader. Render size and the presence of pictures or sound are answered from
 * that reader, so they are empty or false before then. While player_ is set, the playhead is the
 * player's.
 */
#include "platform/media/PlayerItem.h"

#include "platform/media/AssetError.h"
#include "platform/media/Player.h"

#include <QPainter>

#include <cmath>

namespace media {

namespace {

// Code 1 stands for a missing composition or asset, code 2 for a failure that came without an
// error of its own.
core::Error playerError(int code, const QString& message) {
    return core::Error(QStringLiteral("media.player"), code, message);
}

// Shows a file's picture upright: the source frame of track 1 drawn through the track's preferred
// transform into a frame of the upright size.
class UprightCompositor : public VideoCompositor {
  public:
    explicit UprightCompositor(QTransform transform) : transform_(transform) {}
    void renderContextChanged(const std::shared_ptr<VideoCompositionRenderContext>&) override {}
    void startVideoCompositionRequest(const std::shared_ptr<VideoCompositionRequest>& request) override {
        QImage out = request->renderContext()->newPixelBuffer();
        // Track 1 is the ID under which create() inserts the file's video track; the two have to
        // agree.
        const QImage source = request->sourceFrameByTrackID(1);
        if (!source.isNull()) {
            QPainter painter(&out);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setTransform(transform_);
            painter.drawImage(0, 0, source);
        }
        // The request is finished even without a source frame, in which case the new buffer goes
        // out with nothing drawn on it. The painter's scope has closed by now, so nothing is
        // painting on the image as it is moved.
        request->finishWithComposedVideoFrame(std::move(out));
    }

  private:
    QTransform transform_;
};

}  // namespace

std::shared_ptr<PlayerItem> PlayerItem::create(
    const std::shared_ptr<const Composition>& composition,
    const std::shared_ptr<const VideoComposition>& videoComposition,
    const std::shared_ptr<const AudioMix>& audioMix) {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<PlayerItem> item(new PlayerItem());
    if (!composition) {
        item->fail(playerError(1, QStringLiteral("The player item has no composition.")));
        return item;
    }
    item->composition_ = composition->copy();
    if (videoComposition) {
        item->videoComposition_ = videoComposition->copy();
        const Time frame = videoComposition->frameDuration();
        // A frame duration that is not numeric or not positive leaves the item's step at its
        // default of 1/30 s.
        if (frame.isNumeric() && frame > Time::zero()) item->frameDuration_ = frame;
    }
    if (audioMix) item->audioMix_ = audioMix->copy();
    return item;
}

std::shared_ptr<PlayerItem> PlayerItem::create(const std::shared_ptr<const Asset>& asset) {
    std::shared_ptr<PlayerItem> item(new PlayerItem());
    if (!asset) {
        item->fail(playerError(1, QStringLiteral("The player item has no asset.")));
        return item;
    }
    if (!asset->isReadable()) {
        item->fail(asset->error());
        return item;
    }
    const auto videoTracks = asset->tracksWithMediaType(MediaType::Video);
    const auto audioTracks = asset->tracksWithMediaType(MediaType::Audio);
    auto composition = Composition::create();
    // Holds the error of the first insertion that fails. A refused video track also skips the
    // audio track, and either refusal fails the whole item.
    std::optional<core::Error> refused;
    if (!videoTracks.isEmpty()) {
        const AssetTrack& track = videoTracks.first();
        refused = composition->addMutableTrackWithMediaType(MediaType::Video, 1)
                      ->insertTimeRange(track.timeRange(), asset, track.trackID(), Time::zero());
        if (!refused) {
            auto video = VideoComposition::create();
            const QTransform transform = track.preferredTransform();
            // 1920x1080 turned by 90 degrees gives 1080x1920. Only the size of the mapped
            // rectangle is used, not its position, so the transform itself has to bring the
            // picture to the origin.
            video->setRenderSize(transform.mapRect(QRect(QPoint(0, 0), track.naturalSize())).size());
            // At 29.97 frames a second this comes to about 3003/90000 s. Without a known rate the
            // video composition keeps its own default, and the item takes over whichever value
            // stands.
            if (track.nominalFrameRate() > 0)
                video->setFrameDuration(Time::makeWithSeconds(1.0 / track.nominalFrameRate(), 90000));
            // The transform is captured by value because `track` refers into a local list that is
            // gone when the factory runs later.
            video->setCustomVideoCompositorFactory(
                [transform] { return std::make_shared<UprightCompositor>(transform); });
            item->frameDuration_ = video->frameDuration();
            item->videoComposition_ = video;
        }
    }
    if (!refused && !audioTracks.isEmpty()) {
        const AssetTrack& track = audioTracks.first();
        refused = composition->addMutableTrackWithMediaType(MediaType::Audio, 2)
                      ->insertTimeRange(track.timeRange(), asset, track.trackID(), Time::zero());
    }
    if (refused) {
        item->fail(*refused);
        return item;
    }
    // With neither kind of track nothing was inserted and nothing refused, so this case needs its
    // own error.
    if (videoTracks.isEmpty() && audioTracks.isEmpty()) {
        item->fail(makeAssetError(AssetError::NoTrack,
                                  QStringLiteral("%1 has nothing to play.").arg(asset->path())));
        return item;
    }
    item->composition_ = composition;
    return item;
}

PlayerItem::Status PlayerItem::load() {
    // Besides avoiding a second check, this return protects the loop below: an item that failed in
    // create() may have no composition_ to walk through.
    if (status_ != Status::Unknown) return status_;
    // A file replaced or removed since it was put into the composition cannot be played as edited.
    for (const auto& track : composition_->tracks()) {
        for (const auto& segment : track->segments()) {
            if (segment.isEmpty()) continue;
            // The file is looked at afresh; a negative size is taken to mean that it is gone, and
            // any other difference from the stamp kept by the asset means that it has changed.
            const FileStamp now = FileStamp::of(segment.asset->path());
            if (now.size < 0) {
                fail(makeAssetError(AssetError::FileNotFound,
                                    QStringLiteral("%1 is no longer there.").arg(segment.asset->path())));
                return status_;
            }
            if (!(now == segment.asset->fileStamp())) {
                fail(makeAssetError(
                    AssetError::Damaged,
                    QStringLiteral("%1 has changed since it was added.").arg(segment.asset->path())));
                return status_;
            }
        }
    }
    // Made only after every segment has passed, so an item refused by the checks above has no
    // reader.
    reader_ = CompositionReader::create(composition_, videoComposition_, audioMix_);
    status_ = Status::ReadyToPlay;
    return status_;
}

// A null error is replaced by a general one, so that an item failed here has a reason to show. The
// reader is left in place.
void PlayerItem::fail(const core::Error& error) {
    status_ = Status::Failed;
    error_ = error.isNull() ? playerError(2, QStringLiteral("The item cannot be played.")) : error;
}

Time PlayerItem::duration() const {
    // Items that failed in create() have no composition and report zero.
    return composition_ ? composition_->duration() : Time::zero();
}

QSize PlayerItem::renderSize() const {
    return reader_ ? reader_->renderSize() : QSize();
}

bool PlayerItem::hasVideo() const {
    if (!reader_ || reader_->renderSize().isEmpty()) return false;
    // A custom compositor may draw over empty video segments; without one the pictures come from sources.
    return (videoComposition_ && videoComposition_->customVideoCompositorFactory()) || reader_->hasVideo();
}

bool PlayerItem::hasAudio() const {
    return reader_ && reader_->hasAudio();
}

Time PlayerItem::currentTime() const {
    return player_ ? player_->currentTime() : time_;
}

void PlayerItem::stepByCount(int count) {
    if (player_) player_->stepItem(*this, count);
}

}  // namespace media
