/*
 * Drives two platform players through one set of transport calls; isPreViewMode_ decides, through
 * currentPlayer(), which of them a call reaches. A single asset goes from setPlayFileURL() through
 * setPlayAsset() to initPlayerWithAsset(), which empties the timeline player before filling it
 * again. Library previews start with enterPreViewMode() and end with endPreView(), and keep part
 * of their state in the shared ZQAVPreViewUtil record. Observer tokens are filed by the mode at
 * that moment and are unregistered through the player of their list, so that has to happen while
 * the player is still held.
 */
#include "Veltrane/Play/ZQAVPlayer.h"

#include "Veltrane/Play/ZQAVAssetComposition.h"

#include "Veltrane/Utils/Category/StringExtension.h"
#include "Veltrane/Utils/Category/StringExtensionMedia.h"
#include "Veltrane/Utils/Helper/ZQAVOverlayerHelper.h"
#include "Veltrane/Utils/ZQAVPreViewUtil.h"

#include "platform/core/SystemLog.h"
#include "platform/graphics/ImageDecode.h"

#include <cmath>

ZQAVPlayer::~ZQAVPlayer() {
    tearDown();
}

void ZQAVPlayer::tearDown() {
    if (tornDown_) return;
    // The flag makes a repeated call do nothing. clearPlayer() has to come before the reset below,
    // because it finds the player to empty through avplayer().
    tornDown_ = true;
    clearPlayer();
    avplayer_.reset();
    preViewPlayer_.reset();
    preViewObservers_.clear();
    timelineObservers_.clear();
}

// ---- Player selection ----

std::shared_ptr<media::Player> ZQAVPlayer::currentPlayer() const {
    // Calls avplayer() instead of reading the field, so an override in a derived class also
    // decides what transport acts on.
    return isPreViewMode_ ? preViewPlayer_ : avplayer();
}

bool ZQAVPlayer::isPlaying() const {
    const auto player = currentPlayer();
    return player && player->rate() > 0;
}

// ---- Transport ----

void ZQAVPlayer::play() {
    core::SystemLog::info(QStringLiteral("play"));
    const auto player = currentPlayer();
    if (!player) return;
    const auto& item = player->currentItem();
    const double current = item ? item->currentTime().seconds() : 0.0;
    // With an edit item whose insertRange runs from 4 s to 7 s, play at 6.5 goes on and play at 7
    // replays. A player without an item leaves both values at 0, so the test below fails and
    // replay() returns at its own item check.
    double end = 0.0;
    if (const auto edited = editItem())
        end = edited->insertRange().end().seconds();
    else if (item)
        end = item->duration().seconds();
    if (current < end)
        player->play();
    else
        replay();
}

void ZQAVPlayer::replay() {
    const auto player = currentPlayer();
    if (!player || !player->currentItem()) return;
    const auto edited = editItem();
    // Seeks on the player directly, so the range check in seekToTime() does not apply to the edit
    // item's start.
    player->seekToTime(edited ? edited->startTime() : media::Time::zero());
    player->play();
}

void ZQAVPlayer::pause() {
    if (const auto player = currentPlayer()) player->pause();
}

void ZQAVPlayer::resume() {
    if (const auto player = currentPlayer()) player->play();
}

void ZQAVPlayer::stop() {
    if (const auto player = currentPlayer()) player->pause();
    clearPlayer();
}

// Works on the timeline player in either mode. The player object itself stays, so
// initPlayerWithAsset() can give it a new item.
void ZQAVPlayer::clearPlayer() {
    if (const auto player = avplayer()) player->replaceCurrentItemWithPlayerItem(nullptr);
    setPlayItem(nullptr);
}

void ZQAVPlayer::seekToTime(const media::Time& time) {
    if (time.isInvalid()) return;
    if (const auto edited = editItem()) {
        // Comparisons on seconds, start included and end excluded.
        const media::TimeRange range = edited->insertRange();
        const double t = time.seconds();
        // With a range from 2 s to 5 s, 2 and 4.9 pass, while 1.9 and 5 are dropped, not clamped.
        // The negated form also drops a value that is not a number.
        if (!(t >= range.start.seconds() && t < range.end().seconds())) return;
    }
    const auto player = currentPlayer();
    if (!player || !player->currentItem()) return;
    player->seekToTime(time);
}

void ZQAVPlayer::preStep() {
    if (const auto player = currentPlayer(); player && player->currentItem())
        player->currentItem()->stepByCount(-1);
}

void ZQAVPlayer::nextStep() {
    if (const auto player = currentPlayer(); player && player->currentItem())
        player->currentItem()->stepByCount(1);
}

void ZQAVPlayer::setVolume(double volume) {
    if (const auto player = currentPlayer()) player->setVolume(float(volume));
}

// The value counts ticks of the current time's timescale, not seconds: at timescale 600, 1500.7 is
// cut to 1500 and seeks to 2.5 s. Values that are not finite are turned away first, because
// converting them to an integer is undefined. The edit item's range is not consulted.
void ZQAVPlayer::playAtTime(double value) {
    const auto player = currentPlayer();
    if (!player || !player->currentItem() || !std::isfinite(value)) return;
    const media::Time now = player->currentItem()->currentTime();
    // A zero time answers timescale 1 here, so the value counts whole seconds then.
    player->seekToTime(media::Time::make(int64_t(std::trunc(value)), now.timescale > 0 ? now.timescale : 1));
    player->play();
}

// ---- Time-observer tokens ----

void ZQAVPlayer::addTimeObserver(const media::TimeObserver& token) {
    if (!token) return;
    (isPreViewMode_ ? preViewObservers_ : timelineObservers_).append(token);
}

// The two lists are checked independently, so a token filed in both modes leaves both. One filed
// twice in a list is unregistered once, and removeAll() drops both entries.
void ZQAVPlayer::removeObserver(const media::TimeObserver& token) {
    if (!token) return;
    if (preViewObservers_.contains(token)) {
        if (preViewPlayer_) preViewPlayer_->removeTimeObserver(token);
        preViewObservers_.removeAll(token);
    }
    if (timelineObservers_.contains(token)) {
        if (const auto player = avplayer()) player->removeTimeObserver(token);
        timelineObservers_.removeAll(token);
    }
}

void ZQAVPlayer::removeAllTimeObserver() {
    // A player refuses a token it did not issue; the token is forgotten all the same.
    if (preViewPlayer_)
        for (const auto& token : preViewObservers_) preViewPlayer_->removeTimeObserver(token);
    if (const auto player = avplayer())
        for (const auto& token : timelineObservers_) player->removeTimeObserver(token);
    preViewObservers_.clear();
    timelineObservers_.clear();
}

// ---- Library previews: the base part ----

void ZQAVPlayer::enterPreViewMode(const QImage& image) {
    isPreViewMode_ = true;
    preViewImage_ = image;
}

void ZQAVPlayer::dropPreViewPlayer() {
    if (!preViewPlayer_) return;
    // The player is shared, so another holder may outlive the reset; pausing and emptying it first
    // leaves that holder a silent player without the preview's item.
    preViewPlayer_->pause();
    preViewPlayer_->replaceCurrentItemWithPlayerItem(nullptr);
    preViewPlayer_.reset();
}

QImage ZQAVPlayer::applicationImage(const QString& name) {
    return ZQAVOverlayerHelper::imageNamed(name);
}

QImage ZQAVPlayer::preViewImageForSource(const QString& path) {
    if (StringExtension::isAudioType(path)) {
        const auto asset = media::Asset::forUrl(path);
        if (asset && !asset->artwork().isNull()) return asset->artwork();
        return applicationImage(QStringLiteral("musicImage"));
    }
    if (StringExtension::isImageType(path)) {
        // An animated picture gets no still here; playWithPreViewSource() passes its path to
        // setupGIFPreViewWithPath() instead.
        if (StringExtension::isAnimatedImage(path)) return {};
        return graphics::ImageDecode::readFile(path).image;
    }
    return {};
}

void ZQAVPlayer::playWithImageName(const QString& name, bool) {
    enterPreViewMode(applicationImage(name));
}

void ZQAVPlayer::playWithPreViewSource(const QString& path, bool) {
    // The preview record may only change while no preview item plays from it.
    dropPreViewPlayer();
    enterPreViewMode(preViewImageForSource(path));
    if (StringExtension::isImageType(path) && StringExtension::isAnimatedImage(path))
        ZQAVPreViewUtil::instance().setupGIFPreViewWithPath(path);
}

// The null image also clears the still of an earlier preview. The old player goes before the
// preview record changes, and the old handle is given up before setupTransition() runs. The type
// plays no part at this level.
void ZQAVPlayer::playWithTransitionType(int64_t, bool) {
    enterPreViewMode(QImage());
    dropPreViewPlayer();
    destroyGLTransition();
    ZQAVPreViewUtil::instance().setupTransition();
}

void ZQAVPlayer::playWithGLFilterType(int64_t, bool) {
    enterPreViewMode(QImage());
    dropPreViewPlayer();
    // Gives up a handle that an earlier transition preview may have left in the record, before the
    // record is set up for a filter.
    destroyGLTransition();
    ZQAVPreViewUtil::instance().setupFilter();
}

void ZQAVPlayer::endPreView() {
    // Keeps a call outside preview mode from clearing the shared preview record.
    if (!isPreViewMode_) return;
    isPreViewMode_ = false;
    preViewImage_ = QImage();
    dropPreViewPlayer();
    destroyGLTransition();
    ZQAVPreViewUtil::instance().destory();
}

void ZQAVPlayer::destroyGLTransition() {
    // The record hands the handle it held to the deferred releaser.
    ZQAVPreViewUtil::instance().setGlTransition(nullptr);
}

// ---- Stack-layer hooks ----

void ZQAVPlayer::addSyncEffectLayer(const std::shared_ptr<graphics::Layer>&) {}
void ZQAVPlayer::removeSyncEffectLayer(const std::shared_ptr<graphics::Layer>&) {}
void ZQAVPlayer::insertEffectLayer(const std::shared_ptr<graphics::Layer>&, unsigned) {}

// ---- Single-asset path ----

void ZQAVPlayer::setPlayFileURL(const QUrl& url) {
    playFileURL_ = url;
    setPlayAsset(media::Asset::forUrl(url));
}

void ZQAVPlayer::setPlayAsset(const std::shared_ptr<const media::Asset>& asset) {
    playAsset_ = asset;
    initPlayerWithAsset(asset);
}

void ZQAVPlayer::initPlayerWithAsset(const std::shared_ptr<const media::Asset>& asset) {
    // Stopping comes before the null check, so a null asset still empties the timeline player and
    // forgets the old item.
    stop();
    if (!asset) return;
    // With a video composition or a mix the item plays a composition of the asset, so they apply to it.
    const auto item = (videoComposition_ || audioMix_)
                          ? ZQAVAssetComposition::playerItem(asset, videoComposition_, audioMix_)
                          : media::PlayerItem::create(asset);
    setPlayItem(item);
    // An existing player is kept and only its item changes, so whoever already holds that player
    // gets the new item too.
    if (const auto player = avplayer())
        player->replaceCurrentItemWithPlayerItem(item);
    else
        setAvplayer(media::Player::create(item));
}

QImage ZQAVPlayer::getCurrentImage() const {
    const auto player = avplayer();
    if (!player) return {};
    const media::PlayerFrame& frame = player->currentFrame();
    if (frame.isNull()) return {};
    // Cuts the picture area out of the frame. toAlignedRect() rounds outwards to whole pixels, so
    // edges at 10.4 and 99.6 become 10 and 100 and no partly covered pixel is lost.
    return frame.image.copy(frame.videoRect.toAlignedRect());
}
