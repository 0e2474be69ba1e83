// media::PicturePool — reusable memory for BGRA pictures of one size (QImage::Format_ARGB32_Premultiplied,
// BGRA in memory on this platform). A picture's memory goes back to the pool when the last copy of its
// image is gone, so a steady stream of frames reuses a few allocations instead of taking fresh pages from
// the system (which zeroes each one on first touch) for every frame.
//
// Any thread may take pictures; pictures may outlive their pool (their memory is then freed).
#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

namespace media {

class PicturePool {
  public:
    // `idleLimit`: how many returned pictures' memory the pool keeps; more is freed.
    explicit PicturePool(const QSize& size, std::size_t idleLimit = 4);

    QSize size() const { return size_; }
    // A picture of size() whose pixels are undefined (every one is to be written); null for an empty
    // size or when memory runs out.
    QImage take() const;
    // Pictures' memory waiting in the pool for reuse.
    int idleCount() const;

    struct Shared;

  private:
    QSize size_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace media
