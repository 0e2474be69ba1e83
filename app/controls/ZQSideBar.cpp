/*
 * Keeps a column of exclusive buttons that slides behind the bar's edges and tells the delegate
 * which row was clicked. The wheel and the scroller both go through setScrollOffset, which limits
 * the offset and has layoutMatrix place the column and bring the scroller into line. Changes of
 * size, button height or number of buttons call layoutMatrix directly.
 */
#include "app/controls/ZQSideBar.h"

#include "app/controls/ZQSideBarButtonCell.h"
#include "app/controls/ZQSideBarDelegate.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ZQSideBar::ZQSideBar(QWidget* parent) : QWidget(parent) {
    matrix_ = new QWidget(this);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    scroller_ = new ZQScroller(Qt::Vertical, this);
    scroller_->setObjectName(QStringLiteral("sideBarScroller"));
    scroller_->setBackgroundColor(backgroundColor_);
    scroller_->setBackWidth(0.0);
    scroller_->setBackRightOffset(0.0);
    scroller_->setKnobWidth(4.0);
    scroller_->setKnobColor(QColor(90, 90, 90));
    scroller_->hide();
    connect(scroller_, &QScrollBar::valueChanged, this, &ZQSideBar::setScrollOffset);
    resize(80, 480);
    layoutMatrix();
}

void ZQSideBar::setBackgroundColor(const QColor& c) {
    backgroundColor_ = c;
    scroller_->setBackgroundColor(c);
    update();
}

void ZQSideBar::setBorderWidth(double w) {
    borderWidth_ = std::max(0.0, w);
    // Existing buttons get the new width here; later ones take it in addButtonWithTitle.
    for (ZQSideBarButtonCell* cell : cells_) cell->setBorderWidth(borderWidth_);
    update();
}

void ZQSideBar::setButtonsHeight(double h) {
    buttonsHeight_ = std::max(0.0, h);
    layoutMatrix();
}

ZQSideBarButtonCell* ZQSideBar::buttonAtRow(int row) const {
    return row >= 0 && row < cells_.size() ? cells_[row] : nullptr;
}

int ZQSideBar::selectedRow() const {
    for (int row = 0; row < cells_.size(); ++row)
        if (cells_[row]->isChecked()) return row;
    return -1;
}

QRect ZQSideBar::matrixFrame() const {
    const int columnHeight = int(std::lround(cells_.size() * buttonsHeight_));
    // Hangs from the top edge, its top 2 points above the bar.
    return QRect(0, -2 - scrollOffset_, width(), columnHeight);
}

// Only computes a width: the widest title in its button's own font plus a scroller's width on both
// sides, but at least the minimum.
int ZQSideBar::widthForTitles(int minimum) const {
    int width = minimum;
    for (const ZQSideBarButtonCell* cell : cells_)
        width =
            std::max(width, QFontMetrics(cell->font()).horizontalAdvance(cell->text()) + 2 * kScrollerWidth);
    return width;
}

// Ten buttons of 60 in a bar 480 high give 600 - 2 - 480 = 118. At that offset the column starts
// at -120 and its end meets the bar's lower edge.
int ZQSideBar::maximumScrollOffset() const {
    const int columnHeight = int(std::lround(cells_.size() * buttonsHeight_));
    return std::max(0, columnHeight - 2 - height());
}

void ZQSideBar::setScrollOffset(int offset) {
    offset = std::clamp(offset, 0, maximumScrollOffset());
    if (offset == scrollOffset_) return;
    scrollOffset_ = offset;
    layoutMatrix();
}

void ZQSideBar::layoutMatrix() {
    // Limited again because a taller bar or lower buttons may have reduced the maximum since the
    // offset was set.
    scrollOffset_ = std::clamp(scrollOffset_, 0, maximumScrollOffset());
    matrix_->setGeometry(matrixFrame());
    const int h = int(std::lround(buttonsHeight_));
    for (int row = 0; row < cells_.size(); ++row) cells_[row]->setGeometry(0, row * h, width(), h);

    const int maximum = maximumScrollOffset();
    // Changing range or value would emit valueChanged and enter setScrollOffset in the middle of
    // this layout.
    const QSignalBlocker quiet(scroller_);
    // The range goes before the value, since the scroll bar limits a value to its current range.
    scroller_->setRange(0, maximum);
    scroller_->setPageStep(std::max(1, height()));
    scroller_->setSingleStep(std::max(1, h / 2));
    scroller_->setValue(scrollOffset_);
    scroller_->setGeometry(width() - kScrollerWidth, 0, kScrollerWidth, height());
    scroller_->setVisible(maximum > 0);
    scroller_->raise();
}

bool ZQSideBar::eventFilter(QObject* watched, QEvent* event) {
    // The cast serves only the pointer comparison; nothing is read through it before the object is
    // known to be a cell.
    if (event->type() != QEvent::Wheel || !cells_.contains(static_cast<ZQSideBarButtonCell*>(watched)))
        return QWidget::eventFilter(watched, event);
    wheelEvent(static_cast<QWheelEvent*>(event));
    // When all buttons fit, wheelEvent ignores the event, so this returns false and the button
    // receives it as usual.
    return event->isAccepted();
}

void ZQSideBar::wheelEvent(QWheelEvent* event) {
    if (maximumScrollOffset() <= 0) {
        event->ignore();
        return;
    }
    // A trackpad's pixel steps as they come; a wheel's notches (120 eighths of a degree) half a button each.
    int step = 0;
    if (!event->pixelDelta().isNull()) {
        step = -event->pixelDelta().y();
    } else {
        // Small turns add up: three steps of 50 make 150, which is one notch with 30 left over.
        // Division rounds towards zero, so -150 likewise gives -1 and leaves -30.
        wheelRemainder_ += event->angleDelta().y();
        const int notches = wheelRemainder_ / 120;
        wheelRemainder_ -= notches * 120;
        step = -notches * std::max(1, int(std::lround(buttonsHeight_ / 2.0)));
    }
    setScrollOffset(scrollOffset_ + step);
    // Accepted even when the offset is already at its limit, so the event does not pass to a
    // parent.
    event->accept();
}

void ZQSideBar::addButtonWithTitle(const QString& title, const QPixmap& image, const QPixmap& alternateImage) {
    auto* cell = new ZQSideBarButtonCell(matrix_);
    cell->setBorderWidth(borderWidth_);
    // The group id is the button's row, taken before the cell is appended.
    group_->addButton(cell, int(cells_.size()));
    connect(cell, &QAbstractButton::clicked, this, &ZQSideBar::buttonClicked);
    cell->installEventFilter(this);  // the wheel over a button scrolls the bar
    cells_.append(cell);
    layoutMatrix();
    cell->setText(title);
    cell->setImage(image);
    cell->setAlternateImage(alternateImage);
    // A child added to a parent that is already visible stays hidden until it is shown.
    cell->show();
}

void ZQSideBar::selectButtonAtRow(int row) {
    if (cells_.isEmpty()) return;
    // With three buttons, row 5 or -1 selects the first one.
    if (row < 0 || row >= cells_.size()) row = 0;
    // setChecked does not emit clicked, so the delegate hears only of the user's clicks.
    cells_[row]->setChecked(true);
}

void ZQSideBar::updateUIWithTitleArray(const QStringList& titles) {
    // Stops at the shorter of the two: surplus titles are ignored and surplus buttons keep their
    // text.
    for (int i = 0; i < cells_.size() && i < titles.size(); ++i) cells_[i]->setText(titles[i]);
}

void ZQSideBar::buttonClicked() {
    // Qt updates the checked state before it emits clicked, so the checked row is the one just
    // clicked.
    const int row = selectedRow();
    if (delegate_ && row >= 0) delegate_->sideBar(this, row);
}

void ZQSideBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(15, 15, 15), borderWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A pen is centred on its line, so half its width is taken off: width 2 in a bar of 80 gives x
    // = 79 and covers 78 to 80.
    const double x = width() - borderWidth_ / 2.0;
    painter.drawLine(QPointF(x, height()), QPointF(x, borderWidth_ / 2.0));
}

void ZQSideBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutMatrix();
}
