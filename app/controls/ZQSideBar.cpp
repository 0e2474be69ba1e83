#include "app/controls/ZQSideBar.h"

#include "app/controls/ZQSideBarButtonCell.h"
#include "app/controls/ZQSideBarDelegate.h"

#include <QButtonGroup>
#include <QPainter>

#include <cmath>

ZQSideBar::ZQSideBar(QWidget* parent) : QWidget(parent) {
    matrix_ = new QWidget(this);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    resize(80, 480);
    layoutMatrix();
}

void ZQSideBar::setBackgroundColor(const QColor& c) {
    backgroundColor_ = c;
    update();
}

void ZQSideBar::setBorderWidth(double w) {
    borderWidth_ = std::max(0.0, w);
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
    return QRect(0, -2, width(), columnHeight);
}

void ZQSideBar::layoutMatrix() {
    matrix_->setGeometry(matrixFrame());
    const int h = int(std::lround(buttonsHeight_));
    for (int row = 0; row < cells_.size(); ++row) cells_[row]->setGeometry(0, row * h, width(), h);
}

void ZQSideBar::addButtonWithTitle(const QString& title, const QPixmap& image, const QPixmap& alternateImage) {
    auto* cell = new ZQSideBarButtonCell(matrix_);
    cell->setBorderWidth(borderWidth_);
    group_->addButton(cell, int(cells_.size()));
    connect(cell, &QAbstractButton::clicked, this, &ZQSideBar::buttonClicked);
    cells_.append(cell);
    layoutMatrix();
    cell->setText(title);
    cell->setImage(image);
    cell->setAlternateImage(alternateImage);
    cell->show();
}

void ZQSideBar::selectButtonAtRow(int row) {
    if (cells_.isEmpty()) return;
    if (row < 0 || row >= cells_.size()) row = 0;
    cells_[row]->setChecked(true);
}

void ZQSideBar::updateUIWithTitleArray(const QStringList& titles) {
    for (int i = 0; i < cells_.size() && i < titles.size(); ++i) cells_[i]->setText(titles[i]);
}

void ZQSideBar::buttonClicked() {
    const int row = selectedRow();
    if (delegate_ && row >= 0) delegate_->sideBar(this, row);
}

void ZQSideBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(15, 15, 15), borderWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double x = width() - borderWidth_ / 2.0;
    painter.drawLine(QPointF(x, height()), QPointF(x, borderWidth_ / 2.0));
}

void ZQSideBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutMatrix();
}
