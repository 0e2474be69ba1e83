// ZQStrokeColorTextLayer — the text layer of every text item (made by ZQAVOverlayerHelper from a text-
// attribute dictionary): a graphics::TextLayer that also carries a stroke width, a stroke colour and a text
// colour. The text is drawn by the base layer from its attributed string, whose own stroke attributes give
// bold text its outline; the three values here are stored only.
//
// Ownership and threads as for graphics::Layer (made with create(), edited on the main thread).
#pragma once

#include "platform/graphics/TextLayer.h"

#include <QColor>

#include <memory>
#include <mutex>

class ZQStrokeColorTextLayer : public graphics::TextLayer {
  public:
    static std::shared_ptr<ZQStrokeColorTextLayer> create();

    double strokeWidth() const;
    void setStrokeWidth(double width);
    QColor strokeColor() const;
    void setStrokeColor(const QColor& color);
    QColor textColor() const;
    void setTextColor(const QColor& color);

  protected:
    ZQStrokeColorTextLayer() = default;

  private:
    mutable std::mutex mutex_;
    double strokeWidth_ = 0;
    QColor strokeColor_;
    QColor textColor_;
};
