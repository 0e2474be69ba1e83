// media::PlayerItem — what a Player plays: a snapshot of a composition with its video composition and
// audio mix (copies taken when the item is made, so the editor goes on editing its own), or one media
// file. Assets come from the shared AssetPool and decoders from the shared DecoderPool, so an item made
// for an edited composition takes over the decoders that the previous item left and starts fast.
//
// Its status is Unknown until a player takes it: the player checks it then (every source file still
// there and unchanged) and it becomes ReadyToPlay, or Failed with the reason in error(); an item that
// fails to decode while playing becomes Failed too. An item belongs to one player at a time.
//
// Shared by its maker and its player; main thread only (the player's workers use the item's reader).
//
//   auto item = media::PlayerItem::create(composition, videoComposition, audioMix);
//   auto player = media::Player::create(item);
#pragma once

#include "platform/core/Error.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/VideoComposition.h"

#include <QMetaType>
#include <QSize>
#include <QString>

#include <memory>

namespace media {

class Player;

class PlayerItem {
  public:
    enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

    // Posted on the default notification centre, object the item (std::shared_ptr<PlayerItem>), when
    // playback reaches the item's end (once each time it gets there).
    static QString didPlayToEndTimeNotification() { return QStringLiteral("PlayerItemDidPlayToEndTime"); }
    // Posted the same way when the item fails while it plays; user info "error" holds the message.
    static QString failedToPlayToEndTimeNotification() {
        return QStringLiteral("PlayerItemFailedToPlayToEndTime");
    }

    // A snapshot of `composition` (required; null makes a failed item), `videoComposition` and
    // `audioMix` (either may be null).
    static std::shared_ptr<PlayerItem> create(
        const std::shared_ptr<const Composition>& composition,
        const std::shared_ptr<const VideoComposition>& videoComposition = nullptr,
        const std::shared_ptr<const AudioMix>& audioMix = nullptr);
    // One media file: its first video track shown upright (its rotation applied) and its first audio
    // track. An unreadable asset makes an item that fails with the asset's error.
    static std::shared_ptr<PlayerItem> create(const std::shared_ptr<const Asset>& asset);

    Status status() const { return status_; }
    // Why the item failed; null otherwise.
    const core::Error& error() const { return error_; }

    // The composition's length.
    Time duration() const;
    // One frame step: the video composition's frame duration, a file's own frame duration, else 1/30 s.
    Time frameDuration() const { return frameDuration_; }
    // The size frames are composed at; empty for an item without pictures.
    QSize renderSize() const;
    // Whether the item shows pictures (sound-only items have none).
    bool hasVideo() const;
    bool hasAudio() const;

    // The playhead: the player's while a player holds the item, else where it was left (0 at first).
    Time currentTime() const;
    // Moves the playhead `count` frames (negative: back) and pauses, through the item's player; nothing
    // happens without one.
    void stepByCount(int count);

    // The reader that the player's workers use; null until a player has readied the item.
    const std::shared_ptr<CompositionReader>& reader() const { return reader_; }

  private:
    friend class Player;
    PlayerItem() = default;
    // Checks the sources and makes the reader; answers the new status.
    Status load();
    void fail(const core::Error& error);

    std::shared_ptr<const Composition> composition_;
    std::shared_ptr<const VideoComposition> videoComposition_;
    std::shared_ptr<const AudioMix> audioMix_;
    std::shared_ptr<CompositionReader> reader_;
    Time frameDuration_ = Time::make(1, 30);
    Status status_ = Status::Unknown;
    core::Error error_;
    Player* player_ = nullptr;  // set while a player holds the item
    Time time_ = Time::zero();  // the playhead while no player holds the item
};

}  // namespace media

Q_DECLARE_METATYPE(std::shared_ptr<media::PlayerItem>)
