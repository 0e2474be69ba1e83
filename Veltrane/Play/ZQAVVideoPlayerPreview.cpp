// ZQAVVideoPlayer: the library previews on the preview player, and the preview composition over the
// engine bundle's black clip.
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVPreviewComposition.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositionInstruction.h"
#include "Veltrane/Utils/Category/StringExtension.h"
#include "Veltrane/Utils/Category/StringExtensionMedia.h"
#include "Veltrane/Utils/ZQAVPreViewUtil.h"

#include "platform/core/ResourceLocator.h"

namespace {

// Gives the bundled black clip, or null when its path is empty, it makes no asset, or it has no
// video track. Callers depend on that last check: they take the first video track without testing
// the list again.
std::shared_ptr<const media::Asset> blackClip() {
    const QString path = core::ResourceLocator::engineResource(QStringLiteral("black.mov"));
    if (path.isEmpty()) return nullptr;
    auto asset = media::Asset::forUrl(path);
    if (!asset || asset->tracksWithMediaType(media::MediaType::Video).isEmpty()) return nullptr;
    return asset;
}

}  // namespace

// ---- The preview composition ----

std::shared_ptr<media::Composition> ZQAVVideoPlayer::transitionComposition() {
    // Created on first use and then kept, so the clip inserted by one method is in the composition
    // that previewCompositionItem() later hands to the player.
    if (!transitionComposition_) transitionComposition_ = media::Composition::create();
    return transitionComposition_;
}

// Builds a new video composition with one instruction covering `range`, drawn by the
// ZQAVPreviewComposition compositor at 30 frames a second. The render size is read from the
// settings once, here; a composition that is kept needs updatePreViewRatio() after the play frame
// size changes.
std::shared_ptr<media::VideoComposition> ZQAVVideoPlayer::makePreviewVideoComposition(
    const media::TimeRange& range) const {
    auto instruction = ZQAVVideoCompositionInstruction::create();
    instruction->setTimeRange(range);
    auto videoComposition = media::VideoComposition::create();
    videoComposition->setFrameDuration(media::Time::make(1, 30));
    videoComposition->setRenderSize(ZQAVDefaultSettings::playFrameSize().toSize());
    videoComposition->setCustomVideoCompositorFactory(ZQAVPreviewComposition::factory());
    videoComposition->setInstructions({instruction});
    return videoComposition;
}

// Built lazily: the first successful call inserts the black clip and keeps the result, and later
// calls return that same object, so the clip is not inserted again from here.
std::shared_ptr<media::VideoComposition> ZQAVVideoPlayer::transitionVideoComposition() {
    if (transitionVideoComposition_) return transitionVideoComposition_;
    // The black clip must be in the composition before any preview item is made of it; while the clip
    // cannot be read nothing is kept, so the next preview tries again.
    const auto clip = blackClip();
    // A stand-alone composition with a zero range, so the caller still gets a non-null object. The
    // shared transition composition is not touched on this path.
    if (!clip) return makePreviewVideoComposition(media::TimeRange::zero());
    auto track = transitionComposition()->addMutableTrackWithMediaType(media::MediaType::Video, 1);
    backgroundTimeRange_ = media::TimeRange::make(media::Time::zero(), clip->duration());
    track->insertTimeRange(backgroundTimeRange_, clip->tracksWithMediaType(media::MediaType::Video).first(),
                           media::Time::zero());
    // The range comes from the track after the insertion, so the single instruction spans what the
    // track really holds.
    transitionVideoComposition_ = makePreviewVideoComposition(track->timeRange());
    return transitionVideoComposition_;
}

// Applies the current play frame size to the kept composition. Without a readable clip the size
// lands on a temporary object, which does no harm, since the next one built reads the size from
// the settings itself.
void ZQAVVideoPlayer::updatePreViewRatio() {
    transitionVideoComposition()->setRenderSize(ZQAVDefaultSettings::playFrameSize().toSize());
}

void ZQAVVideoPlayer::loadTransitionCompositionWithTime(const media::Time& duration) {
    const auto clip = blackClip();
    // Checked before a track is added, so a missing clip or a duration that is non-numeric, zero
    // or negative leaves the composition and the kept video composition as they were.
    if (!clip || !duration.isNumeric() || duration <= media::Time::zero()) return;
    auto track = transitionComposition()->addMutableTrackWithMediaType(media::MediaType::Video, 1);
    backgroundTimeRange_ = media::TimeRange::make(media::Time::zero(), clip->duration());
    track->insertTimeRange(backgroundTimeRange_, clip->tracksWithMediaType(media::MediaType::Video).first(),
                           media::Time::zero());
    track->scaleTimeRange(backgroundTimeRange_, duration);
    transitionVideoComposition_ = makePreviewVideoComposition(backgroundTimeRange_);
}

// The video composition is fetched in its own statement first, because fetching it may be what
// puts the black clip into the transition composition. The order in which C++ evaluates call
// arguments is unspecified, so nesting both calls would lose that guarantee.
std::shared_ptr<media::PlayerItem> ZQAVVideoPlayer::previewCompositionItem() {
    const auto videoComposition = transitionVideoComposition();
    return media::PlayerItem::create(transitionComposition(), videoComposition);
}

// Makes a new item on each call, from the plain clip with no video composition attached.
std::shared_ptr<media::PlayerItem> ZQAVVideoPlayer::blackClipItem() const {
    const QString path = core::ResourceLocator::engineResource(QStringLiteral("black.mov"));
    return media::PlayerItem::create(media::Asset::forUrl(path));
}

// ---- Preview player ----

void ZQAVVideoPlayer::startPreViewPlayer(const std::shared_ptr<media::PlayerItem>& item, bool autoPlay) {
    // Replaces any earlier preview player.
    if (const auto previous = preViewPlayer()) {
        // The old player is stopped and loses its item before the new one is made, so it cannot go
        // on playing even if something else still holds a reference to it.
        previous->pause();
        previous->replaceCurrentItemWithPlayerItem(nullptr);
    }
    const auto player = media::Player::create(item);
    setPreViewPlayer(player);
    // Shown before play() is called, so the player is already on display when it starts.
    showPlayer(player);
    if (autoPlay) player->play();
}

// Like the other preview entry points, this runs the base class's step first, hides the effect
// layers, starts a new preview player and posts the update last, when the new player is in place.
// The item is the plain black clip.
void ZQAVVideoPlayer::playWithImageName(const QString& name, bool autoPlay) {
    ZQAVPlayer::playWithImageName(name, autoPlay);
    hideEffectLayer();
    startPreViewPlayer(blackClipItem(), autoPlay);
    postUpdatePlayer();
}

// Picks the item by kind of source: a file that is not an image plays as its own asset, an
// animated image runs on the preview composition, and a still image gets the plain black clip.
void ZQAVVideoPlayer::playWithPreViewSource(const QString& path, bool autoPlay) {
    ZQAVPlayer::playWithPreViewSource(path, autoPlay);
    hideEffectLayer();
    std::shared_ptr<media::PlayerItem> item;
    if (!StringExtension::isImageType(path))
        item = media::PlayerItem::create(media::Asset::forUrl(path));
    else if (StringExtension::isAnimatedImage(path))
        item = previewCompositionItem();
    else
        item = blackClipItem();
    // The timeline player is paused before the preview player can start.
    if (const auto timeline = avplayer()) timeline->pause();
    startPreViewPlayer(item, autoPlay);
    postUpdatePlayer();
}

void ZQAVVideoPlayer::playWithTransitionType(int64_t type, bool autoPlay) {
    ZQAVPlayer::playWithTransitionType(type, autoPlay);
    hideEffectLayer();
    // Stored in the shared ZQAVPreViewUtil before the item is made, so the type is set by the time
    // the new player can ask for a frame. The filter preview keeps the same order.
    ZQAVPreViewUtil::instance().setTransitionType(type);
    startPreViewPlayer(previewCompositionItem(), autoPlay);
    postUpdatePlayer();
}

void ZQAVVideoPlayer::playWithGLFilterType(int64_t type, bool autoPlay) {
    ZQAVPlayer::playWithGLFilterType(type, autoPlay);
    hideEffectLayer();
    ZQAVPreViewUtil::instance().setFilterType(type);
    startPreViewPlayer(previewCompositionItem(), autoPlay);
    postUpdatePlayer();
}

void ZQAVVideoPlayer::endPreView() {
    // Outside preview mode nothing may change, so a repeated or stray call neither shows the
    // effect layers nor switches the displayed player.
    if (!isPreViewMode()) return;
    ZQAVPlayer::endPreView();
    showEffectLayer();
    // Puts the timeline player back on display; it is not started here, so after a file preview,
    // which paused it, it is not resumed by this method.
    showPlayer(avplayer());
    postUpdatePlayer();
}
