/*
 * Shows parallel lists as a column of reusable row cells and turns a click into a report. Each
 * list setter stores its list and calls reloadData, which matches the number of cells to the rows,
 * refills them and lays them out. A click runs from the cell through selectRow to
 * tableViewSelectionDidChange, which calls the blocks and then closes the window; closeEvent
 * finally emits dismissed.
 */
#include "app/controls/ZQMenuTableView.h"

#include "app/controls/ZQMenuTableCellView.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int kTableInset = 5;  // the list is 10 points higher than its rows

// Closes the list on a left press that belongs to any other window of the application (or to none).
// The press then goes on to its window unchanged.
class OutsideClickWatcher : public QObject {
public:
    explicit OutsideClickWatcher(ZQMenuTableView* list) : QObject(list), list_(list) {
        // Installed on the application object, the filter sees presses for widgets of other
        // windows too. As a child of the list it is destroyed with it, and Qt then drops the
        // filter.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only widgets pass, which makes the cast to QWidget below valid; presses delivered to
        // other kinds of object are skipped.
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !list_->isVisible())
            return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        // The rows and the scroll bar have the list as their window, so presses on them do not
        // close it.
        if (static_cast<QWidget*>(watched)->window() != list_) list_->dismissWindow();
        return false;
    }

private:
    ZQMenuTableView* list_;
};

}  // namespace

int ZQMenuTableView::heightForRows(qsizetype rows) {
    // Three rows give 100 and nine give 280; ten would give 310 and are held at 300, so they
    // scroll. No rows still give 10.
    return int(std::min<qsizetype>(rows * kRowHeight + 2 * kTableInset, 300));
}

ZQMenuTableView::ZQMenuTableView(QWidget* parent) : ZQBaseWindow(parent) {
    setTitleBarVisible(false);
    contextView()->setBgColor(Qt::white);
    contextView()->setBorderColor(QColor(95, 162, 226));
    contextView()->setBorderLineWith(0.5);
    setMovableByWindowBackground(false);

    tableView_ = new QScrollArea(contextView());
    tableView_->setFrameShape(QFrame::NoFrame);
    tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutRows sets the size of the rows' host itself, so the scroll area must not resize it.
    tableView_->setWidgetResizable(false);
    rowsHost_ = new QWidget;
    rowsHost_->setAutoFillBackground(false);
    tableView_->setWidget(rowsHost_);
    tableView_->viewport()->setAutoFillBackground(false);

    new OutsideClickWatcher(this);
}

int ZQMenuTableView::numberOfRows() const {
    return !colorList_.isEmpty() ? int(colorList_.size()) : int(textList_.size());
}

ZQMenuTableCellView* ZQMenuTableView::cellAt(int row) const {
    return row >= 0 && row < cells_.size() ? cells_[row] : nullptr;
}

void ZQMenuTableView::setTextList(const QStringList& list) {
    textList_ = list;
    reloadData();
}

void ZQMenuTableView::setImageList(const QStringList& list) {
    imageList_ = list;
    reloadData();
}

void ZQMenuTableView::setColorList(const QList<QColor>& list) {
    colorList_ = list;
    reloadData();
}

void ZQMenuTableView::reloadData() {
    const int rows = numberOfRows();
    while (cells_.size() > rows) delete cells_.takeLast();
    while (cells_.size() < rows) {
        auto* cell = new ZQMenuTableCellView(rowsHost_);
        // The captured number stays right because cells are added and removed only at the end.
        const int row = int(cells_.size());
        connect(cell, &ZQMenuTableCellView::clicked, this, [this, row] { selectRow(row); });
        cell->show();  // the rows' host may be showing already
        cells_.append(cell);
    }
    for (int row = 0; row < rows; ++row) {
        ZQMenuTableCellView* cell = cells_[row];
        // Must come before the new values: it takes off the hover look according to the kind of
        // row the cell has been so far, so a former swatch loses its border.
        cell->mouseExited();
        const QString text = row < textList_.size() ? textList_[row] : QString();
        // Icons take precedence over swatches in how a row is filled. A row beyond the end of the
        // icon list gets an empty name and so no icon.
        if (!imageList_.isEmpty()) {
            const QString image = row < imageList_.size() ? imageList_[row] : QString();
            cell->setBackGroundColor(QColor());
            // The call above handed the invalid colour on to the background view, so white has to
            // be set after it.
            cell->bgView()->setColor(Qt::white);
            cell->setText(text);
            cell->setTextColor(QColor(51, 51, 51));
            cell->setTextHoverColor(QColor(95, 162, 226));
            cell->setImageName(image);
            // A row with the icon "folder" uses "folderHover" under the mouse.
            cell->setHoverImageName(image.isEmpty() ? QString() : image + QStringLiteral("Hover"));
        } else if (colorList_.isEmpty()) {
            cell->setBackGroundColor(QColor());
            cell->bgView()->setColor(Qt::white);
            cell->setText(text);
            cell->setTextColor(QColor(51, 51, 51));
            cell->setTextHoverColor(QColor(95, 162, 226));
            cell->setImageName(QString());
            cell->setHoverImageName(QString());
        } else {
            cell->setImageName(QString());
            cell->setHoverImageName(QString());
            cell->setText(QString());
            cell->setBackGroundColor(colorList_[row]);
        }
    }
    layoutRows();
}

void ZQMenuTableView::layoutRows() {
    const QRect area = contextView()->rect().adjusted(0, kTableInset, 0, -kTableInset);
    tableView_->setGeometry(area);
    const int rows = int(cells_.size());
    // With a context view 300 high the area is 290, so ten rows (300) scroll and give up the bar's
    // width. At 280 high the area is 270, exactly nine rows, and they keep the full width.
    const bool scrolls = rows * kRowHeight > area.height();
    const int rowWidth = std::max(0, area.width() - (scrolls ? tableView_->verticalScrollBar()->sizeHint().width() : 0));
    rowsHost_->resize(rowWidth, rows * kRowHeight);
    for (int row = 0; row < rows; ++row) cells_[row]->setGeometry(0, row * kRowHeight, rowWidth, kRowHeight);
}

void ZQMenuTableView::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    layoutRows();
}

void ZQMenuTableView::selectRow(int row) {
    if (row < 0 || row >= numberOfRows() || row == selectedRow_) return;
    // Set before the blocks run, so a block that asks for selectedRow gets the new row.
    selectedRow_ = row;
    tableViewSelectionDidChange();
}

void ZQMenuTableView::tableViewSelectionDidChange() {
    const int row = selectedRow_;
    if (row < 0) return;  // no row selected: nothing to report
    // Stays empty for a row without a text, such as a swatch beyond the text list.
    std::optional<QString> text;
    if (row < textList_.size()) text = textList_[row];
    std::optional<QString> image;
    if (!imageList_.isEmpty() && row < imageList_.size()) image = imageList_[row];
    // Keep the blocks alive while they run: a block may replace them.
    if (SelectedBlock block = selectedBlock_) block(text, image);
    // For a swatch row both blocks are called if set, the text block first.
    if (!colorList_.isEmpty() && row < colorList_.size())
        if (SelectedColorBlock block = selectedColorBlock_) block(colorList_[row]);
    dismissWindow();
}

void ZQMenuTableView::closeEvent(QCloseEvent* event) {
    // Taken before the base class handles the event, so closing a list that is already hidden
    // emits nothing.
    const bool wasVisible = isVisible();
    ZQBaseWindow::closeEvent(event);
    if (event->isAccepted() && wasVisible) emit dismissed();
}
