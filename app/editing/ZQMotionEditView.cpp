/*
 * Shows a list of preset records as a grid of reusable cells and carries a press on one of them to
 * the owner's block. setEditList stores the list, reloadData matches the cells to it and
 * layoutCells places them; a resize needs just the last step. The selected mark lives in the
 * records, not in the cells, so after a change of marks the cells must be refreshed to show it.
 */
#include "app/editing/ZQMotionEditView.h"

#include "app/editing/EditPanelLook.h"
#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/library/ZQEditBasicEntity.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"

#include <QPointer>
#include <QScrollArea>

#include <algorithm>

ZQMotionEditView::ZQMotionEditView(QWidget* parent) : QWidget(parent) {
    scrollView_ = new QScrollArea(this);
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    scrollView_->setFrameShape(QFrame::NoFrame);
    // layoutCells sizes the content itself; a resizable content widget would be given its size by
    // the scroll area instead.
    scrollView_->setWidgetResizable(false);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = scrollView_->palette();
    palette.setColor(QPalette::Window, EditPanelLook::panelColor());
    palette.setColor(QPalette::Base, EditPanelLook::panelColor());
    scrollView_->setPalette(palette);
    scrollView_->setAutoFillBackground(true);
    scrollView_->viewport()->setPalette(palette);
    scrollView_->viewport()->setAutoFillBackground(true);

    const QColor knob = QColor::fromRgb(80, 80, 81);
    hScroller_ = new ZQScroller(Qt::Horizontal);
    hScroller_->setObjectName(QStringLiteral("HScroller"));
    hScroller_->setBackgroundColor(Qt::black);
    hScroller_->setBackWidth(1);
    hScroller_->setBackRightOffset(9);
    hScroller_->setKnobColor(knob);
    hScroller_->setKnobWidth(4);
    // The scroll area takes ownership of the scroller, which was therefore made without a parent.
    // The same holds for the vertical one and for the content widget below.
    scrollView_->setHorizontalScrollBar(hScroller_);
    vScroller_ = new ZQScroller(Qt::Vertical);
    vScroller_->setObjectName(QStringLiteral("VScroller"));
    vScroller_->setBackgroundColor(EditPanelLook::panelColor());
    vScroller_->setKnobColor(knob);
    vScroller_->setKnobWidth(4);
    scrollView_->setVerticalScrollBar(vScroller_);

    collectionView_ = new QWidget;
    collectionView_->setObjectName(QStringLiteral("collectionView"));
    collectionView_->setPalette(palette);
    collectionView_->setAutoFillBackground(true);
    scrollView_->setWidget(collectionView_);
    reloadData();
}

void ZQMotionEditView::setEditList(const QList<Record>& list) {
    editList_ = list;
    reloadData();
}

// Changes the records only; the rings on screen stay until reloadData runs.
void ZQMotionEditView::reloadCheck() {
    for (const Record& record : editList_)
        if (record) record->setSelected(false);
}

// Called from a cell's block. reloadData comes last because it copies the marks of the records
// into the cells.
void ZQMotionEditView::choose(const Record& record) {
    reloadCheck();
    if (checkBlcok_) checkBlcok_(record);
    if (record) record->setSelected(true);
    reloadData();
}

void ZQMotionEditView::reloadData() {
    // A cell may be inside its own press when this runs: cells are refreshed in place, and only cells
    // beyond a shorter list are released, later.
    while (cells_.size() > editList_.size()) {
        ZQMotionCollectionViewItem* extra = cells_.takeLast();
        extra->hide();
        extra->deleteLater();
    }
    while (cells_.size() < editList_.size()) {
        auto* cell = new ZQMotionCollectionViewItem(collectionView_);
        cell->setObjectName(QStringLiteral("ZQMotionCollectionViewItem"));
        cell->setCheckBlcok([picker = QPointer<ZQMotionEditView>(this)](const Record& record) {
            if (picker) picker->choose(record);
        });
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        cell->show();
        cells_.append(cell);
    }
    // Both loops above have made the two sizes equal, so the index fits both lists. With 10 cells
    // and 7 records three cells were released; with 12 records two were added.
    for (qsizetype i = 0; i < cells_.size(); ++i) cells_[i]->setRepresentedObject(editList_[i]);
    layoutCells();
}

void ZQMotionEditView::layoutCells() {
    // The width beside a vertical scroller, whether it shows or not: the viewport's own size is not known
    // yet while the picker is hidden.
    const int width = std::max(0, this->width() - vScroller_->sizeHint().width());
    // The last column needs no spacing after it, so one spacing is added to the width before
    // dividing. A width of 254 gives 261 / 87 = 3 columns, which is exactly 3 * 80 + 2 * 7. The
    // minimum of 1 keeps the divisions below valid in a narrow picker.
    const int columns =
        std::max(1, (width + kItemSpacing) / (ZQMotionCollectionViewItem::kWidth + kItemSpacing));
    // Rounds up: 10 cells in 3 columns give 12 / 3 = 4 rows.
    const qsizetype rows = (cells_.size() + columns - 1) / columns;
    for (qsizetype i = 0; i < cells_.size(); ++i) {
        // With 3 columns, index 7 lands in column 1 of row 2, at x 87 and y 220.
        const int column = int(i % columns), row = int(i / columns);
        cells_[i]->move(column * (ZQMotionCollectionViewItem::kWidth + kItemSpacing),
                        row * (ZQMotionCollectionViewItem::kHeight + kLineSpacing));
    }
    // Four rows take 4 * 90 + 3 * 20 = 420. An empty list is handled apart, as the formula would
    // give -20.
    const int height =
        rows == 0 ? 0 : int(rows) * ZQMotionCollectionViewItem::kHeight + int(rows - 1) * kLineSpacing;
    collectionView_->resize(width, height);
}

void ZQMotionEditView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scrollView_->setGeometry(rect());
    layoutCells();
}
