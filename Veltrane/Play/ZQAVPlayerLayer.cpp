#include "Veltrane/Play/ZQAVPlayerLayer.h"

std::shared_ptr<ZQAVPlayerLayer> ZQAVPlayerLayer::create() {
    return std::shared_ptr<ZQAVPlayerLayer>(new ZQAVPlayerLayer());
}

ZQAVPlayerLayer::ZQAVPlayerLayer() {
    setContentsGravity(graphics::ContentsGravity::ResizeAspect);
}

ZQAVPlayerLayer::~ZQAVPlayerLayer() {
    if (player_) player_->setFrameHandler({});
}

void ZQAVPlayerLayer::setPlayer(const std::shared_ptr<media::Player>& player) {
    if (player == player_) return;
    // The player no longer shown must not write into this layer any more.
    if (player_) player_->setFrameHandler({});
    player_ = player;
    if (!player_) {
        frame_ = media::PlayerFrame();
        setContents(QImage());
        return;
    }
    // The handler holds the layer weakly: the player may outlive it.
    std::weak_ptr<ZQAVPlayerLayer> weakSelf =
        std::static_pointer_cast<ZQAVPlayerLayer>(shared_from_this());
    player_->setFrameHandler([weakSelf](const media::PlayerFrame& frame) {
        if (auto self = weakSelf.lock()) self->show(frame);
    });
    show(player_->currentFrame());
}

void ZQAVPlayerLayer::show(const media::PlayerFrame& frame) {
    frame_ = frame;
    setContents(frame.image);
    if (listener_) listener_(frame);
}
