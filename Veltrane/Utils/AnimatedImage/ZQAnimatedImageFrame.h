// ZQAnimatedImageFrame — one decoded frame of an animated picture: its picture and how long it is shown.
// Made by ZQAVAnimatedImageUtil while decoding, then shared by the items that hold the frames and the
// compositors that draw them; the picture is read from the rendering threads, so its accessors lock.
#pragma once

#include <QImage>

#include <memory>
#include <mutex>

class ZQAnimatedImageFrame {
  public:
    static std::shared_ptr<ZQAnimatedImageFrame> create();
    static std::shared_ptr<ZQAnimatedImageFrame> create(double delayTime, const QImage& sourceImage);

    // Seconds the frame is shown.
    double delayTime() const;
    void setDelayTime(double seconds);

    QImage sourceImage() const;
    void setSourceImage(const QImage& image);

  private:
    ZQAnimatedImageFrame() = default;

    mutable std::mutex mutex_;
    double delayTime_ = 0.0;
    QImage sourceImage_;
};

using ZQAnimatedImageFrameList = QList<std::shared_ptr<ZQAnimatedImageFrame>>;
