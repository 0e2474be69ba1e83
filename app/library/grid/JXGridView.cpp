/*
 * Shows a long list through a small set of live item views and turns mouse, key and scroll events
 * into selection, hover and drag-out. A refresh sizes the grid at once and defers the rest to the
 * main queue, where views out of range are recycled, missing ones are fetched from the data source
 * and all are arranged; a scroll runs the same three steps immediately. Presses and band moves go
 * to the selection object, which calls back through the listener methods, and these post a
 * notification before they call the delegate. Views are looked up by index, and an index without a
 * view is an ordinary case throughout.
 */
#include "app/library/grid/JXGridView.h"

#include "app/library/ZQReAnimationEntity.h"
#include "app/library/grid/GridThumbnailCache.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/grid/JXSelectionFrameView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

#include <QCursor>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

namespace {

GridModifiers modifiersOf(Qt::KeyboardModifiers m) {
    return {.command = m.testFlag(Qt::ControlModifier), .shift = m.testFlag(Qt::ShiftModifier)};
}

// Full opacity removes the effect altogether, and Qt deletes it with that call. Below 1 an
// existing effect is reused, so that only its value changes.
void setAlpha(QWidget* view, double alpha) {
    if (alpha >= 1.0) {
        view->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

}  // namespace

JXGridView::JXGridView(QWidget* parent)
    : QWidget(parent),
      itemSize_(JXGridViewItemBase::defaultItemSize()),
      backgroundColor_(palette().color(QPalette::Window)),
      selection_(this, {}),
      dragRunner_(&JXGridView::runQDrag) {
    GridSelectionHooks hooks;
    hooks.isShown = [this](int64_t i) { return shown_.contains(i); };
    // The contains test must come first: value(i) is a null pointer for an index that is not
    // shown.
    hooks.isSelectable = [this](int64_t i) { return shown_.contains(i) && shown_.value(i)->selectable(); };
    selection_ = GridSelection(this, hooks);
    selection_.setAllowsMultipleSelection(false);
    // Without tracking, Qt sends moves only while a button is held, and the hover would not follow
    // a free pointer.
    setMouseTracking(true);
    // A click has to give the grid the keyboard, or Escape would not reach keyPressEvent during a
    // band.
    setFocusPolicy(Qt::StrongFocus);
}

// The views in the reuse queue are hidden children of the grid and go with it.
JXGridView::~JXGridView() = default;

void JXGridView::attachToScrollArea(QScrollArea* scrollArea) {
    scrollArea_ = scrollArea;
    scrollArea->setWidget(this);
    // The grid computes its own height from the number of items, so the scroll area must not
    // stretch it. Width changes arrive through the event filter on the viewport instead.
    scrollArea->setWidgetResizable(false);
    scrollArea->viewport()->installEventFilter(this);
    connect(scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisibleRect(); });
    fitToViewport();
}

void JXGridView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    if (!scrollArea_) return;
    QPalette p = scrollArea_->viewport()->palette();
    p.setColor(QPalette::Window, color);
    scrollArea_->viewport()->setPalette(p);
    scrollArea_->viewport()->setAutoFillBackground(true);
}

void JXGridView::setItemSize(QSizeF size) {
    if (size == itemSize_) return;
    itemSize_ = size;
    refreshGridViewAnimated(true, true);
}

// The visible part in the grid's own coordinates. Scrolled down by 300, the grid lies at y = -300
// in the viewport, so the rectangle starts at y = 300. Without a scroll area it is empty.
QRectF JXGridView::clippedRect() const {
    if (!scrollArea_) return {};
    return QRectF(QPointF(-pos()), QSizeF(scrollArea_->viewport()->size()));
}

// Built anew for each use because the visible rectangle changes with every scroll; a kept copy
// would give outdated ranges.
GridGeometry JXGridView::geometryNow() const {
    return GridGeometry{itemSize_, leftInset_, useCenterAlignment_, numberOfItems_, clippedRect()};
}

int JXGridView::reuseQueueSize() const {
    int n = 0;
    for (const auto& queue : reuse_) n += int(queue.size());
    return n;
}

// ---- notifications and delegate

void JXGridView::post(const QString& name, const QVariantMap& userInfo) {
    core::NotificationCenter::defaultCenter().post(name, QVariant::fromValue<QObject*>(this), userInfo);
}

void JXGridView::postIndex(const QString& name, int64_t index) {
    post(name, {{AppNotification::gridViewItemIndex, QVariant::fromValue<qint64>(index)}});
}

void JXGridView::willSelect(int64_t i) {
    postIndex(AppNotification::JXGridViewWillSelectItem, i);
    if (delegate_) delegate_->gridViewWillSelectItemAtIndex(this, i, 0);
}
void JXGridView::didSelect(int64_t i) {
    postIndex(AppNotification::JXGridViewDidSelectItem, i);
    if (delegate_) delegate_->gridViewDidSelectItemAtIndex(this, i, 0);
}
void JXGridView::willDeselect(int64_t i) {
    postIndex(AppNotification::JXGridViewWillDeselectItem, i);
    if (delegate_) delegate_->gridViewWillDeselectItemAtIndex(this, i, 0);
}
void JXGridView::didDeselect(int64_t i) {
    postIndex(AppNotification::JXGridViewDidDeselectItem, i);
    if (delegate_) delegate_->gridViewDidDeselectItemAtIndex(this, i, 0);
}
// Only selected entries that have a view are passed on. With 2 and 40 selected and 0 to 19 shown,
// the list holds just the view of 2.
void JXGridView::willDeselectAll(const std::vector<int64_t>& all) {
    QList<JXGridViewItemBase*> views;
    QVariantList list;
    for (int64_t i : all)
        if (auto* view = shown_.value(i)) {
            views.append(view);
            list.append(QVariant::fromValue<QObject*>(view));
        }
    post(AppNotification::JXGridViewWillDeselectAllItems, {{AppNotification::JXGridViewSelectedItems, list}});
    if (delegate_) delegate_->gridViewWillDeselectAllItems(this, views);
}
void JXGridView::didDeselectAll() {
    post(AppNotification::JXGridViewDidDeselectAllItems);
    if (delegate_) delegate_->gridViewDidDeselectAllItems(this);
}
void JXGridView::deselectedAll() { post(AppNotification::JXGridViewDeSelectAllItems); }

// Indexes without a view are skipped; updateVisibleItems asks isMarked again when their view
// appears.
void JXGridView::marksChanged(const std::vector<int64_t>& indexes) {
    for (int64_t i : indexes)
        if (auto* view = shown_.value(i)) view->setSelected(selection_.isMarked(i));
}

// ---- lay-out

// A running lay-out animation jumps to its end (final frames, full opacity) before views are dropped,
// recycled or arranged anew.
void JXGridView::stopAnimations() {
    if (!animation_) return;
    // The jump writes the end geometry and opacity into the views, where a plain stop would freeze
    // them halfway. The pointer is tested again afterwards because the group deletes itself once
    // stopped.
    animation_->setCurrentTime(animation_->totalDuration());
    if (animation_) animation_->stop();
}

// Views are deleted here, not recycled, so the data source builds new ones. Animations have to end
// first because they act on these views. The selection is left alone: its indexes stay selected
// and mark whatever entries now stand there. The new views come with the deferred half of the
// refresh.
void JXGridView::reloadData(bool animated) {
    stopAnimations();
    numberOfItems_ = dataSource_ ? std::max<int64_t>(0, dataSource_->gridViewNumberOfItemsInSection(this, 0)) : 0;
    for (auto* view : std::as_const(shown_)) delete view;
    shown_.clear();
    for (auto& queue : reuse_) qDeleteAll(queue);
    reuse_.clear();
    refreshGridViewAnimated(animated, true);
}

void JXGridView::fitToViewport() {
    if (!scrollArea_) return;
    const QSize viewport = scrollArea_->viewport()->size();
    // The grid is at least as high as the viewport: 180 of content in a viewport of 400 gives 400,
    // so a press below the last row still reaches the grid and clears the selection.
    const double height = std::max(geometryNow().contentHeight(), double(viewport.height()));
    // Must be read before the resize below, which makes both widths equal. Only a changed width
    // can alter the columns, so only then do the items glide.
    const bool widthChanged = viewport.width() != width();
    resizingSelf_ = true;
    resize(viewport.width(), int(std::ceil(height)));
    resizingSelf_ = false;
    refreshGridViewAnimated(widthChanged, true);
}

void JXGridView::refreshGridViewAnimated(bool animated, bool initialCall) {
    // Kept in a member, unlike the animated flag, until an arranging pass that finds items
    // consumes it. A pass over an empty grid leaves it set.
    isInitialCall_ = initialCall;
    const double height = geometryNow().contentHeight();
    // Rounding up makes the widget slightly higher than its content: 500.4 becomes 501, and the
    // difference of 0.6 must not cause another resize.
    if (std::abs(height - this->height()) > 1) {
        const double viewportHeight = scrollArea_ ? scrollArea_->viewport()->height() : 0;
        resizingSelf_ = true;
        resize(width(), int(std::ceil(std::max(height, viewportHeight))));
        resizingSelf_ = false;
    }
    // The grid may be deleted before the queued block runs, so the block holds a guarded pointer.
    QPointer<JXGridView> self(this);
    core::MainQueue::async([self, animated] {
        if (!self) return;
        // Recycling comes first so that the data source can dequeue the views just freed while the
        // gaps are filled; arranging comes last so that it covers the new ones too.
        self->updateReuseableItems();
        self->updateVisibleItems();
        self->arrangeGridViewItemsAnimated(animated);
    });
}

// A scroll moves the items under a resting pointer without a move event: the hover goes to the item now
// under it.
void JXGridView::updateVisibleRect() {
    updateReuseableItems();
    updateVisibleItems();
    arrangeGridViewItemsAnimated(false);
    if (useHover_) moveHoverTo(itemUnderPointer());
}

void JXGridView::updateReuseableItems() {
    stopAnimations();
    const GridRange range = geometryNow().visibleRange();
    for (auto it = shown_.begin(); it != shown_.end();) {
        JXGridViewItemBase* view = it.value();
        // The range is half open: start 12 and length 8 keep 12 to 19, and 20 is outside. A view
        // that is not reusable stays in shown_ even when out of range.
        const bool outside = it.key() < range.start || it.key() >= range.start + range.length;
        if (outside && view->isReuseable()) {
            // The entry is erased before the view is queued, so no view is in shown_ and in the
            // queue at once; erase also gives the next valid iterator.
            it = shown_.erase(it);
            recycle(view);
        } else {
            ++it;
        }
    }
}

// A recycled view stays a hidden child of the grid: never a window of its own, which a close of every
// top-level window would delete behind the queue's back.
void JXGridView::recycle(JXGridViewItemBase* view) {
    view->hide();
    if (view->parentWidget() != this) view->setParent(this);
    view->prepareForReuse();
    reuse_[view->reuseIdentifier()].append(view);
}

// Answers null when nothing is queued under the identifier. The view leaves the queue here and is
// tracked again once updateVisibleItems puts it into shown_. Its old record is dropped so that it
// cannot show up under the new index.
JXGridViewItemBase* JXGridView::dequeueReusableItemWithIdentifier(const QString& identifier) {
    auto it = reuse_.find(identifier);
    if (it == reuse_.end() || it->isEmpty()) return nullptr;
    JXGridViewItemBase* view = it->takeLast();
    if (auto* item = qobject_cast<JXGridViewItem*>(view)) item->setModel({});
    return view;
}

void JXGridView::updateVisibleItems() {
    if (!dataSource_) return;
    const GridGeometry g = geometryNow();
    const GridRange range = g.visibleRange();
    for (int64_t i = range.start; i < range.start + range.length; ++i) {
        // An index that already has a view keeps it; the data source is asked only for gaps.
        if (shown_.contains(i)) continue;
        JXGridViewItemBase* view = dataSource_->gridViewItemAtIndexInSection(this, i, 0);
        // A refused index stays a gap and is asked for again on the next pass.
        if (!view) continue;
        view->setIndex(i);
        view->setSelected(selection_.isMarked(i));
        // The hover is remembered by index, so an item that scrolls out and back in gets its
        // hovered look again with its new view.
        if (lastHovered_ == i) view->setHovered(true);
        // On a first lay-out the view starts transparent at its final place, so it fades in there
        // and does not fly in from elsewhere.
        if (isInitialCall_) {
            setAlpha(view, 0.0);
            view->setGeometry(g.rectForItemAtIndex(i).toRect());
        }
        prefetchThumbnail(view);
        shown_.insert(i, view);
        // setParent hides a widget, so show has to come after it.
        if (view->parentWidget() != this) view->setParent(this);
        view->show();
    }
}

// An animation clip's thumbnail is fetched while its item is shown, so that a drag finds it at hand.
void JXGridView::prefetchThumbnail(JXGridViewItemBase* view) {
    auto* item = qobject_cast<JXGridViewItem*>(view);
    auto* record = item ? std::get_if<std::shared_ptr<ZQMaterialEntity>>(&item->model()) : nullptr;
    if (auto clip = record ? std::dynamic_pointer_cast<ZQReAnimationEntity>(*record) : nullptr)
        GridThumbnailCache::shared().prefetch(clip->smallThumbnailPath());
}

// Moves each shown view to its cell, at once or by one parallel animation group. The first pass
// after an initial call also brings the views to full opacity and takes 350 ms, where later ones
// take 150 ms.
void JXGridView::arrangeGridViewItemsAnimated(bool animated) {
    if (shown_.isEmpty()) return;
    stopAnimations();
    const GridGeometry g = geometryNow();
    const bool first = std::exchange(isInitialCall_, false);
    auto* group = animated ? new QParallelAnimationGroup(this) : nullptr;
    const int duration = first ? 350 : 150;
    for (auto it = shown_.cbegin(); it != shown_.cend(); ++it) {
        JXGridViewItemBase* view = it.value();
        const QRect cell = g.rectForItemAtIndex(it.key()).toRect();
        if (!animated) {
            view->setGeometry(cell);
            if (first) setAlpha(view, 1.0);
            continue;
        }
        // No start value is set, so the move begins at the view's geometry when the animation
        // starts. The group takes ownership of the animations added to it.
        auto* move = new QPropertyAnimation(view, "geometry");
        move->setDuration(duration);
        move->setEndValue(cell);
        group->addAnimation(move);
        if (first) {
            // Besides hiding the view, this guarantees the opacity effect that the fade below
            // animates; graphicsEffect() would otherwise be null.
            setAlpha(view, 0.0);
            auto* fade = new QPropertyAnimation(view->graphicsEffect(), "opacity");
            fade->setDuration(duration);
            fade->setEndValue(1.0);
            group->addAnimation(fade);
        }
    }
    if (group) {
        animation_ = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

bool JXGridView::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the scroll area is being destroyed its viewport still sends events, and the
    // scroll area is then no longer one to look at.
    if (event->type() == QEvent::Resize && scrollArea_ && watched == scrollArea_->viewport()) fitToViewport();
    return QWidget::eventFilter(watched, event);
}

// ---- hover

void JXGridView::hoverItemAtIndex(std::optional<int64_t> index) {
    // Observers and the delegate are told before lastHovered_ changes, so they can still read the
    // previous index. Having no item is reported as an invalid variant.
    post(AppNotification::JXGridViewWillHoverItem,
         {{AppNotification::gridViewItemIndex, index ? QVariant::fromValue<qint64>(*index) : QVariant()}});
    if (delegate_) delegate_->gridViewWillHoverItemAtIndex(this, index, 0);
    lastHovered_ = index;
    if (index)
        if (auto* view = shown_.value(*index)) view->setHovered(true);
}

// Leaves lastHovered_ as it is; moveHoverTo relies on the hoverItemAtIndex call that follows to
// replace it.
void JXGridView::unHoverItemAtIndex(int64_t index) {
    postIndex(AppNotification::JXGridViewWillUnhoverItem, index);
    if (delegate_) delegate_->gridViewWillUnhoverItemAtIndex(this, index, 0);
    if (auto* view = shown_.value(index)) view->setHovered(false);
}

void JXGridView::selectItemLastCount(int64_t n) {
    // The count is asked anew, not taken from numberOfItems_, so entries added since the last
    // reload are included. With n = 3 and 10 entries, 7, 8 and 9 are meant.
    const int64_t count = dataSource_ ? dataSource_->gridViewNumberOfItemsInSection(this, 0) : 0;
    selection_.selectItemLastCount(n, count);
}

// From 4 to 7 this un-hovers 4, then hovers 7. From 4 to no item it un-hovers 4 and then announces
// a hover of none, which clears lastHovered_.
void JXGridView::moveHoverTo(std::optional<int64_t> index) {
    const auto h = lastHovered_;
    if (!index && !h) return;
    if (h && h != index) unHoverItemAtIndex(*h);
    // Reads the member again and not the copy, since the delegate has just been called and may
    // have moved the hover itself.
    if (index != lastHovered_) hoverItemAtIndex(index);
}

std::optional<int64_t> JXGridView::itemUnderPointer() const {
    // Qt's own record of the pointer's place: a pointer over a dialog, a menu or another panel is not
    // over the grid, even where the grid lies beneath.
    if (!isVisible() || !underMouse()) return std::nullopt;
    const QPointF at = mapFromGlobal(QCursor::pos());
    // The grid is usually higher than its viewport, so a point can be inside the grid and yet
    // scrolled out of sight.
    if (!clippedRect().contains(at)) return std::nullopt;
    return geometryNow().indexForItemAtLocation(at);
}

// The pointer is followed while the grid's window has the keyboard: a dialog that takes it lays its veil
// over the window, which swallows the moves that would end the hover, wherever the pointer rests.
bool JXGridView::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) moveHoverTo(std::nullopt);
    return QWidget::event(event);
}

// The pointer left the grid: onto another widget, another window, a modal dialog that came over it (Qt sends
// the leave as the dialog blocks the window), or off the window; or the grid under it hid (its library's
// tab left). Items are the grid's children, so a pointer going onto one does not leave the grid.
void JXGridView::leaveEvent(QEvent* event) {
    if (useHover_) moveHoverTo(std::nullopt);
    QWidget::leaveEvent(event);
}

// ---- mouse

void JXGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        rightPress(event);
    else if (event->button() == Qt::LeftButton)
        leftPress(event, false);
}

// Qt delivers the second press of a double click as this event and not as a press, so the whole
// press handling has to run here as well.
void JXGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftPress(event, true);
}

void JXGridView::leftPress(QMouseEvent* event, bool doubleClick) {
    if (!selection_.allowsSelection()) return;
    // A drag-out's own loop takes the mouse-up, so every press starts afresh.
    pressConsumed_ = false;
    const auto index = geometryNow().indexForItemAtLocation(event->position());
    dragLead_ = index;
    if (!index) {
        // Decides what later moves with the button held mean: a press on empty space starts a
        // band, a press on an item a drag-out.
        isSelectionMode_ = true;
        selection_.deselectAllItems();
    } else {
        isSelectionMode_ = false;
        // The selection changes before the double click is announced, so receivers find it up to
        // date.
        selection_.pressItem(*index, modifiersOf(event->modifiers()));
        if (doubleClick) {
            postIndex(AppNotification::JXGridViewDidDoubleClickItem, *index);
            if (delegate_) delegate_->gridViewDidDoubleClickItemAtIndex(this, *index, 0);
        }
    }
    // Sent whether or not the press hit an item.
    core::NotificationCenter::defaultCenter().post(JXGridViewItem::kControlTextDidEndEditing);
}

void JXGridView::rightPress(QMouseEvent* event) {
    const auto index = geometryNow().indexForItemAtLocation(event->position());
    // The selection settles first, because the count below, and with it the enabled menu entries,
    // depends on the result.
    const std::vector<int64_t> indexes = selection_.rightPress(index);
    if (index && popupBlock_) {
        if (ZQMenu* menu = popupBlock_()) {
            const auto count = int64_t(selection_.selectedIndexes().size());
            for (ZQMenuItem* entry : menu->items()) {
                entry->setControlState(0);
                // With three entries selected only the menu entry tagged 3 stays enabled; with one
                // selected they all are.
                entry->setEnabled(GridSelection::menuEntryEnabled(entry->tag(), count));
            }
            menu->popMenuToMouseLocation(event->globalPosition().toPoint());
            QVariantList list;
            for (int64_t i : indexes) list.append(QVariant::fromValue<qint64>(i));
            post(AppNotification::JXGridViewRightMouseButtonClickedOnItem,
                 {{AppNotification::JXGridViewItemsIndexSetKey, list}});
            if (delegate_) delegate_->gridViewDidActivateContextMenuWithIndexes(this, indexes, 0);
        }
    }
    core::NotificationCenter::defaultCenter().post(JXGridViewItem::kControlTextDidEndEditing);
}

void JXGridView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        if (!isSelectionMode_) {
            if (pressConsumed_) return;
            AppSettings::setSourceIsDraggingOut(true);
            // Set before setupDrag, since the drag runs its own event loop, in which a further
            // move must not start a second drag.
            pressConsumed_ = true;  // one drag per press
            setupDrag();
        } else if (selection_.allowsMultipleSelection() && selection_.allowsMultipleSelectionWithDrag() &&
                   !pressConsumed_) {
            dragBand(event->position(), modifiersOf(event->modifiers()));
        }
        // While the left button is held the hover stays where it was.
        return;
    }
    if (!useHover_) return;
    moveHoverTo(geometryNow().indexForItemAtLocation(event->position()));
}

// The first move only records the start and shows a frame of zero size; marking begins with the
// second. The start is in grid coordinates, so it stays with the content when the grid scrolls.
void JXGridView::dragBand(QPointF p, GridModifiers modifiers) {
    mouseHasDragged_ = true;
    if (!band_) {
        bandStart_ = p;
        band_ = new JXSelectionFrameView(this);
        band_->setGeometry(QRect(p.toPoint(), QSize(0, 0)));
        band_->show();
        return;
    }
    const GridGeometry g = geometryNow();
    const QRectF rect = GridSelection::bandRect(bandStart_, p, clippedRect(), g.columns(), itemSize_.width());
    band_->setGeometry(rect.toRect());
    // Views shown since the band began would otherwise lie above its frame.
    band_->raise();
    selection_.markCellsCoveredByBand(rect, g, modifiers);
}

void JXGridView::endBand() {
    // The guarded pointer becomes null with the deletion, which tells the next dragBand to begin a
    // new band. The marks remain, so the caller has to commit or cancel them.
    delete band_;
    mouseHasDragged_ = false;
}

void JXGridView::mouseReleaseEvent(QMouseEvent*) {
    AppSettings::setSourceIsDraggingOut(false);
    pressConsumed_ = false;
    // mouseHasDragged_ is set only by a band, so releasing after a plain click commits nothing,
    // nor does a release after Escape.
    if (selection_.allowsMultipleSelectionWithDrag() && mouseHasDragged_) {
        endBand();
        selection_.commitBand();
    }
}

void JXGridView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && mouseHasDragged_) {
        // The button is still down; without this the next move would open a new band.
        pressConsumed_ = true;
        endBand();
        selection_.cancelBand();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- drag-out

JXGridModel JXGridView::modelAtIndex(int64_t index) {
    // Three sources in turn: the shown view, the data source's record, and last a view made only
    // to read its record.
    if (auto* item = qobject_cast<JXGridViewItem*>(shown_.value(index))) return item->model();
    if (!dataSource_ || index < 0 || index >= numberOfItems_) return {};
    if (auto model = dataSource_->gridViewModelAtIndex(this, index, 0)) return *model;
    JXGridViewItemBase* view = dataSource_->gridViewItemAtIndexInSection(this, index, 0);
    if (!view) return {};
    auto* item = qobject_cast<JXGridViewItem*>(view);
    JXGridModel model = item ? item->model() : JXGridModel{};
    // The view was never put into shown_, so it goes to the queue instead of being lost. The
    // record is copied out before, since a later dequeue clears it.
    recycle(view);
    return model;
}

std::vector<JXGridModel> JXGridView::selectedModels() {
    std::vector<int64_t> order = selection_.selectedIndexes();
    // With 2, 5 and 9 selected and the press on 5, the order is 5, 2, 9. If the pressed entry is
    // not selected, the order stays ascending.
    if (dragLead_ && selection_.isSelected(*dragLead_)) {
        std::erase(order, *dragLead_);
        order.insert(order.begin(), *dragLead_);
    }
    std::vector<JXGridModel> models;
    models.reserve(order.size());
    for (int64_t i : order) models.push_back(modelAtIndex(i));
    return models;
}

void JXGridView::setupDrag() {
    if (selection_.empty()) return;  // the dragging-out flag stays until mouse-up
    // The defaults are filled into a copy, so dragImages_ keeps only what was set from outside.
    GridDragImages images = dragImages_;
    if (!images.named) images.named = [](const QString& name) { return ZQImageLibrary::imageNamed(name).toImage(); };
    if (!dragImages_.thumbnail)
        images.thumbnail = [](const QString& url) { return GridThumbnailCache::shared().imageForUrl(url); };
    const auto entries = GridDragData::entries(selectedModels(), images);
    QVariantList types;
    for (int type : GridDragData::placeholderTypes(entries)) types.append(type);
    // The runner returns when the drag is over. Without entries no drag runs, but the flag is
    // still cleared and the end still announced.
    if (!entries.empty()) dragRunner_(GridDragData::mimeData(entries), GridDragData::composedPicture(entries), this);
    AppSettings::setSourceIsDraggingOut(false);
    post(kDragOutEnded, {{kDragPlaceholderTypes, types}});
}

void JXGridView::runQDrag(std::unique_ptr<QMimeData> mime, const QImage& picture, JXGridView* grid) {
    auto* drag = new QDrag(grid);
    // QDrag takes ownership of the mime data, hence the release.
    drag->setMimeData(mime.release());
    if (!picture.isNull()) {
        drag->setPixmap(QPixmap::fromImage(picture));
        // The pointer holds the picture at its centre: 120 by 80 gives the point (60, 40).
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}
