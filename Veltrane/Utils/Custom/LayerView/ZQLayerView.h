// ZQLayerView — the base of the engine's layer views: an object that owns one root layer (the view's layer)
// and builds its sublayers in `initLayer`, with an identifier of 32 lower-case hexadecimal digits, an
// editing flag and a video render size. Not a widget: whoever shows it hosts `layer()` in a layer tree.
//
// Made with create() (which runs `setup`, and so the subclass's `initLayer`); owned by its creator; main
// thread only.
#pragma once

#include "platform/graphics/Layer.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class ZQLayerView {
  public:
    // A view of the given class with its layers built.
    template <class View = ZQLayerView>
    static std::shared_ptr<View> create(const QRectF& frame = QRectF()) {
        std::shared_ptr<View> view(new View());
        static_cast<ZQLayerView&>(*view).initWithFrame(frame);
        return view;
    }
    virtual ~ZQLayerView() = default;
    ZQLayerView(const ZQLayerView&) = delete;
    ZQLayerView& operator=(const ZQLayerView&) = delete;

    // The view's root layer.
    std::shared_ptr<graphics::Layer> layer() const { return layer_; }
    QString layerId() const { return layerId_; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing) { isEditing_ = editing; }
    QSizeF videoRenderSize() const { return videoRenderSize_; }
    void setVideoRenderSize(const QSizeF& size) { videoRenderSize_ = size; }

  protected:
    ZQLayerView() = default;
    // Gives the view its layer and identifier, then builds the layers.
    void setup();
    // Builds the view's sublayers; empty here.
    virtual void initLayer() {}

  private:
    void initWithFrame(const QRectF& frame);

    std::shared_ptr<graphics::Layer> layer_;
    QString layerId_;
    bool isEditing_ = false;
    QSizeF videoRenderSize_;
};
