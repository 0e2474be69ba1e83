// EffectRenderer makes the library thumbnails of filter and transition codes with the engine's own
// effects, from the engine's sample pictures: the CPU filters (1 to 26) and transitions (1 to 6) of
// ZQAVFilterHelper and ZQAVTransitionHelper, and the GPU ones (101 and up) through the OpenGL effects
// engine once startGl() has started it (it needs a display: run under xvfb-run). A thumbnail shows a
// filter at second 1 of its library preview and a transition half-way, unless that frame shows nothing
// of the effect (one flat colour, or the picture unchanged between two pulses): then the first of a few
// nearby moments that does, or failing that the first that is not one flat colour. Rendered at the render
// size, then scaled down to the thumbnail size over black. Build-time tool code; one thread.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>

class EffectRenderer {
  public:
    enum class Source { None, Cpu, Gl };
    struct Thumbnail {
        QImage image;  // null when the code could not be rendered (Source::None)
        Source source = Source::None;
    };

    EffectRenderer(const QImage& from, const QImage& to, QSize renderSize, QSize thumbnailSize);
    ~EffectRenderer();

    // Starts the OpenGL effects engine; false when it cannot start (no display, no OpenGL).
    bool startGl();
    bool glRunning() const { return glRunning_; }

    Thumbnail filter(int64_t code) const;
    Thumbnail transition(int64_t code) const;

  private:
    // The picture scaled to a thumbnail; no thumbnail without a picture.
    Thumbnail finished(const std::optional<QImage>& picture, Source source) const;

    QImage from_, to_;
    QSize thumbnailSize_;
    bool glRunning_ = false;
};
