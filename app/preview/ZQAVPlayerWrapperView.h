// ZQAVPlayerWrapperView — the edit layer over the preview: the render rectangle (0, 0, render width,
// render height; y upwards), on which the engine's player draws (its `layer()` is the player's parent
// layer) and on which the user moves and resizes the layer items of the timeline. While a
// picture-in-picture clip, a photo layer or a text template is open for editing it puts one drag view over
// each of the item's pictures and texts, hides the item's own layer and writes every move or resize into
// the item's `frame`; it previews an item's entrance motion and mask on its drag view, follows the edit
// panels' resets and text-style changes, and posts "NotificationEidtText" with the part the user pressed.
// For a main-track clip it starts and ends the engine's clip edit mode instead; an edit of a main-track clip
// (a panel, the crop or the blur panel) takes the boxes of an earlier edit away.
//
// It is the one item of the preview scene that holds the drag views; the scene's coordinates are render
// coordinates, so item frames and drag views share them. Observes its notifications for its whole life;
// nothing of an edit outlives its project ("NotificationProjectWillChange").
// Main thread only.
#pragma once

#include "app/preview/ZQBasicDragView.h"

#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

#include <QGraphicsObject>
#include <QList>

#include <memory>

namespace graphics {
class Layer;
}
class ZQAVBaseItem;
class ZQAVEditDragView;

class ZQAVPlayerWrapperView : public QGraphicsObject, public ZQBasicDragViewDelegte {
    Q_OBJECT
  public:
    explicit ZQAVPlayerWrapperView(QGraphicsItem* parent = nullptr);
    ~ZQAVPlayerWrapperView() override;

    // The layer the engine's player draws into.
    const std::shared_ptr<graphics::Layer>& layer() const { return layer_; }
    // (0, 0, render size), y upwards.
    QRectF frame() const { return QRectF(pos(), size_); }
    void setFrame(const QRectF& frame);

    // The drag views shown, in the order of the edited items.
    const QList<ZQBasicDragView*>& dragViews() const { return dragViews_; }

    // One drag view per item (text layers, picture-in-picture clips, photo layers), the items' own layers
    // hidden; any earlier drag views go first.
    void beginEditWithItemsWithTextEdit(const QList<std::shared_ptr<ZQAVBaseItem>>& items, bool textEdit);
    // Every drag view goes; the items' layers show again.
    void endEdit();

    // The notifications' handlers (object: the item).
    void editTrack(const std::shared_ptr<ZQAVBaseItem>& item);
    void endEdit(const std::shared_ptr<ZQAVBaseItem>& item);
    void editRest(const std::shared_ptr<ZQAVBaseItem>& item);
    void addImageAnimation(const std::shared_ptr<ZQAVBaseItem>& item);
    void addImageMask(const std::shared_ptr<ZQAVBaseItem>& item);
    void textEditChange();
    // Drops the text boxes' typing not yet written into their layers (the text panel's Cancel).
    void discardTyping();
    // Another project is about to replace the open one: every drag view goes with its typing dropped, the
    // items' layers show again and the engine's clip edit mode ends.
    void endProjectEdit();

    void dragEditViewUpdataFrame(ZQBasicDragView* view, const QRectF& frame) override;
    void dragEditViewDown(ZQBasicDragView* view) override;

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

  private:
    static QRectF grown(const QRectF& frame) { return frame.adjusted(-4, -4, 4, 4); }
    std::shared_ptr<ZQAVBaseItem> itemOf(ZQBasicDragView* view) const;
    ZQAVEditDragView* firstEditDragView(const std::shared_ptr<ZQAVBaseItem>& item) const;
    // Plays the item's entrance animation on the view once (the layers' own evaluator, at the main
    // queue's clock).
    void playMotion(ZQBasicDragView* view, const std::shared_ptr<ZQAVBaseItem>& item);
    static void refreshEngine();

    std::shared_ptr<graphics::Layer> layer_;
    QSizeF size_;
    QList<ZQBasicDragView*> dragViews_;
    QList<core::NotificationCenter::ObserverToken> observers_;
};
