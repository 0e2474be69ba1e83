/*
 * Builds the scrolling grid that the library panels share and answers its questions from one list
 * of records. The constructor only wires the grid up; a subclass then fills the list and calls
 * `initGrid`, whose reload makes the grid ask for its items. For each item the subclass takes a
 * prepared view from `dequeueItem` and adds its own details. Menu choices go to the subclass's add
 * and preview methods, which can find their record through the grid's selection.
 */
#include "app/library/templates/ZQLibraryGridPanel.h"

#include "app/library/templates/LibraryMenu.h"
#include "app/project/ZQNotificationNames.h"

#include <QPointer>
#include <QScrollArea>

namespace {

const QString kItemIdentifier = QStringLiteral("JXGridViewItem");

std::shared_ptr<JXGridViewItemLayout> layoutWithRing(const QColor& ring) {
    auto layout = JXGridViewItemLayout::defaultLayout();
    layout->selectionRingColor = ring;
    return layout;
}

}  // namespace

ZQLibraryGridPanel::ZQLibraryGridPanel(QWidget* parent)
    : ZQColorView(parent), previewer_(LibraryPreviewer::engine()) {
    scrollView_ = new QScrollArea(this);
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridView_ = new JXGridView;
    gridView_->setObjectName(QStringLiteral("gridView"));
    gridView_->setDataSource(this);
    gridView_->setDelegate(this);
    gridView_->attachToScrollArea(scrollView_);
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { langrageChange(); });
}

ZQLibraryGridPanel::~ZQLibraryGridPanel() {
    // The language block registered in the constructor captures `this`, so the observers must go
    // before the panel does.
    for (auto token : observers_) core::NotificationCenter::defaultCenter().removeObserver(token);
    // The grid asks its data source while it goes; it must not reach this half-destroyed panel.
    gridView_->setDataSource(nullptr);
    gridView_->setDelegate(nullptr);
}

void ZQLibraryGridPanel::observe(const QString& name, core::NotificationCenter::Block block) {
    observers_.append(core::NotificationCenter::defaultCenter().addObserver(name, std::move(block)));
}

// For the subclass to call once its list is set: the reload at the end counts that list. The looks
// must exist by then too, because `dequeueItem` hands them to every view.
void ZQLibraryGridPanel::initGrid() {
    hoverLayout_ = layoutWithRing(Qt::yellow);
    defaultLayout_ = layoutWithRing(Qt::transparent);
    selectionLayout_ = layoutWithRing(Qt::yellow);
    gridView_->setBackgroundColor(Qt::transparent);
    gridView_->setItemSize(QSizeF(110, 110));
    gridView_->setScrollElasticity(true);
    // The grid keeps this block, so it holds a guarded pointer: a call after the panel has gone
    // gives no menu instead of reaching a dead object.
    QPointer<ZQLibraryGridPanel> panel(this);
    gridView_->setPopupBlock([panel]() -> ZQMenu* { return panel ? panel->popupMenu() : nullptr; });
    gridView_->reloadData();
}

void ZQLibraryGridPanel::langrageChange() { gridView_->reloadData(); }

ZQMenu* ZQLibraryGridPanel::popupMenu() {
    QPointer<ZQLibraryGridPanel> panel(this);
    // Only the number of selected items shapes the menu. Which record is meant is settled when an
    // entry is chosen, since the handlers can read the selection anew.
    const auto selected = int64_t(gridView_->selection().selectedIndexes().size());
    return LibraryMenu::make(LibraryMenu::entries(selected), [panel](int tag) {
        if (!panel) return;
        if (tag == LibraryMenu::kAddToTrack) panel->onAddToTrack();
        if (tag == LibraryMenu::kPreview) panel->onReview();
    });
}

int64_t ZQLibraryGridPanel::gridViewNumberOfItemsInSection(JXGridView*, int64_t) { return dataArray_.size(); }

JXGridViewItem* ZQLibraryGridPanel::dequeueItem(JXGridView* grid, int64_t index) {
    auto* item = qobject_cast<JXGridViewItem*>(grid->dequeueReusableItemWithIdentifier(kItemIdentifier));
    // An empty reuse queue and a view of another class both end as null after the cast, and a new
    // view is made.
    if (!item) item = JXGridViewItem::create(defaultLayout_, kItemIdentifier);
    item->setHoverLayout(hoverLayout_);
    item->setSelectionLayout(selectionLayout_);
    // A reused view gets its new record here; title, picture and click block are left to the
    // caller, which must set them again for each item.
    item->setModel(recordAt(index));
    return item;
}

std::shared_ptr<ZQMaterialEntity> ZQLibraryGridPanel::recordAt(int64_t index) const {
    // Any index outside the list gives null: with 3 records, 0 to 2 are found, while -1 and 3 are
    // not. Callers must check.
    return index >= 0 && index < dataArray_.size() ? dataArray_.at(index) : nullptr;
}

std::shared_ptr<ZQMaterialEntity> ZQLibraryGridPanel::firstSelectedRecord() const {
    // With items 2 and 5 selected this gives record 2. It can also be null for a selected index
    // that lies beyond the present list.
    const std::vector<int64_t> selected = gridView_->selection().selectedIndexes();
    return selected.empty() ? nullptr : recordAt(selected.front());
}

void ZQLibraryGridPanel::resizeEvent(QResizeEvent* event) {
    ZQColorView::resizeEvent(event);
    // No layout manages the scroll view, so it is stretched over the whole panel by hand at each
    // resize.
    scrollView_->setGeometry(rect());
}
