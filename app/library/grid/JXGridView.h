// JXGridView — the scrolling grid of equally sized item views that every library panel shows. It asks its
// data source for views only for the visible rows plus one spare row, recycles the views that scroll out
// of sight through a reuse queue keyed by reuse identifier (selected or not: the selection is kept by
// index and every view takes its look from it when shown), hovers the item under the pointer and only
// that one (the hover ends when the pointer leaves the grid or the grid's window gives the keyboard to a
// dialog, and follows the pointer when the grid scrolls under it), handles
// selection, the rubber band, the context menu and the drag of the selected records out as file URLs
// (all of them, led by the pressed one), and reports every event as a notification and to its delegate.
// The lay-out arithmetic is GridGeometry and the selection rules GridSelection. Lives as the widget of a
// QScrollArea (attachToScrollArea); main thread only.
//
//   auto* grid = new JXGridView;
//   grid->attachToScrollArea(scrollArea);
//   grid->setDataSource(panel);
//   grid->reloadData();
#pragma once

#include "app/library/grid/GridDragData.h"
#include "app/library/grid/GridGeometry.h"
#include "app/library/grid/GridSelection.h"
#include "app/library/grid/JXGridViewProtocols.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractAnimation;
class QMimeData;
class QScrollArea;
class JXSelectionFrameView;
class ZQMenu;

class JXGridView : public QWidget, private GridSelectionListener {
    Q_OBJECT
  public:
    // Posted when a drag-out ends, dropped or not; user info {kDragPlaceholderTypes: QVariantList of ints}.
    static inline const QString kDragOutEnded = QStringLiteral("JXGridViewDragOutEnded");
    static inline const QString kDragPlaceholderTypes = QStringLiteral("placeholderTypes");
    // Runs one drag of the mime data with its picture; returns once the drag is over. The default runs
    // QDrag::exec; tests plug their own.
    using DragRunner = std::function<void(std::unique_ptr<QMimeData> mime, const QImage& picture, JXGridView* grid)>;

    explicit JXGridView(QWidget* parent = nullptr);
    ~JXGridView() override;

    void attachToScrollArea(QScrollArea* scrollArea);

    JXGridViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(JXGridViewDataSource* source) { dataSource_ = source; }
    JXGridViewDelegate* delegate() const { return delegate_; }
    void setDelegate(JXGridViewDelegate* delegate) { delegate_ = delegate; }

    QSizeF itemSize() const { return itemSize_; }
    void setItemSize(QSizeF size);
    double contentInsetLeft() const { return leftInset_; }
    void setContentInsetLeft(double left) { leftInset_ = left; }
    bool useCenterAlignment() const { return useCenterAlignment_; }
    void setUseCenterAlignment(bool on) { useCenterAlignment_ = on; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    bool scrollElasticity() const { return scrollElasticity_; }
    void setScrollElasticity(bool on) { scrollElasticity_ = on; }
    bool useHover() const { return useHover_; }
    void setUseHover(bool on) { useHover_ = on; }
    GridSelection& selection() { return selection_; }
    const GridSelection& selection() const { return selection_; }
    void setPopupBlock(std::function<ZQMenu*()> block) { popupBlock_ = std::move(block); }
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }
    // Where drag pictures come from; by default the application's images and GridThumbnailCache.
    void setDragImages(GridDragImages images) { dragImages_ = std::move(images); }

    void reloadData(bool animated = false);
    JXGridViewItemBase* dequeueReusableItemWithIdentifier(const QString& identifier);

    GridGeometry geometryNow() const;
    QRectF clippedRect() const;
    JXGridViewItemBase* shownItem(int64_t index) const { return shown_.value(index); }
    QList<int64_t> indexesForVisibleItems() const { return shown_.keys(); }
    int reuseQueueSize() const;
    std::optional<int64_t> lastHoveredIndex() const { return lastHovered_; }

    void hoverItemAtIndex(std::optional<int64_t> index);
    void unHoverItemAtIndex(int64_t index);
    // Selects the last n entries of the data source (a fresh import). It hovers none of them: the hover is
    // the pointer's.
    void selectItemLastCount(int64_t n);
    // The selected records as a drag carries them: the entry the drag was started on first, then the others
    // by index, shown or not (records of unshown entries come from the data source).
    std::vector<JXGridModel> selectedModels();
    // The record at the index: the shown view's, else the data source's.
    JXGridModel modelAtIndex(int64_t index);
    // Starts the drag-out of the selection; nothing without a selection.
    void setupDrag();

    // Called by the grid itself after each lay-out; runs the deferred half of a refresh now (tests).
    void refreshGridViewAnimated(bool animated, bool initialCall);
    void updateVisibleRect();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // GridSelectionListener
    void willSelect(int64_t i) override;
    void didSelect(int64_t i) override;
    void willDeselect(int64_t i) override;
    void didDeselect(int64_t i) override;
    void willDeselectAll(const std::vector<int64_t>& all) override;
    void didDeselectAll() override;
    void deselectedAll() override;
    void marksChanged(const std::vector<int64_t>& indexes) override;

    // Un-hovers the hovered item and hovers the item at `index` (none: no item), as a move of the pointer
    // onto that place does; nothing when the hover is already there.
    void moveHoverTo(std::optional<int64_t> index);
    // The item under the pointer now, asked of the window system: none when the pointer is not over the
    // grid's visible part.
    std::optional<int64_t> itemUnderPointer() const;
    void post(const QString& name, const QVariantMap& userInfo = {});
    void postIndex(const QString& name, int64_t index);
    void fitToViewport();
    void updateReuseableItems();
    void recycle(JXGridViewItemBase* view);
    void updateVisibleItems();
    void arrangeGridViewItemsAnimated(bool animated);
    void prefetchThumbnail(JXGridViewItemBase* view);
    void stopAnimations();
    void leftPress(QMouseEvent* event, bool doubleClick);
    void rightPress(QMouseEvent* event);
    void dragBand(QPointF point, GridModifiers modifiers);
    void endBand();
    static void runQDrag(std::unique_ptr<QMimeData> mime, const QImage& picture, JXGridView* grid);

    JXGridViewDataSource* dataSource_ = nullptr;
    JXGridViewDelegate* delegate_ = nullptr;
    QPointer<QScrollArea> scrollArea_;
    QSizeF itemSize_;
    double leftInset_ = 0;
    bool useCenterAlignment_ = false;
    QColor backgroundColor_;
    bool scrollElasticity_ = true;
    bool useHover_ = true;
    int64_t numberOfItems_ = 0;
    bool isInitialCall_ = true;
    bool resizingSelf_ = false;
    QMap<int64_t, JXGridViewItemBase*> shown_;
    QHash<QString, QList<JXGridViewItemBase*>> reuse_;
    std::optional<int64_t> lastHovered_;
    GridSelection selection_;
    std::function<ZQMenu*()> popupBlock_;
    DragRunner dragRunner_;
    GridDragImages dragImages_;
    bool isSelectionMode_ = true;
    bool mouseHasDragged_ = false;
    bool pressConsumed_ = false;  // a drag-out ran or Escape ended the band: nothing more until the next press
    std::optional<int64_t> dragLead_;  // the item the last left press hit
    QPointer<JXSelectionFrameView> band_;
    QPointer<QAbstractAnimation> animation_;
    QPointF bandStart_;
};
