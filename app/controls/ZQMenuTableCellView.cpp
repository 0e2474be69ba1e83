/*
 * Stacks a background, an icon and a title, and changes their colours as the mouse comes and goes.
 * Whether backGroundColor_ is valid decides between swatch and text row, and both hover methods
 * branch on it. The rest values are shown as soon as they are set, while the hover values are only
 * stored until mouseEntered reads them.
 */
#include "app/controls/ZQMenuTableCellView.h"

#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"

#include <QMouseEvent>

namespace {
constexpr int kIconSize = 16;
}

ZQMenuTableCellView::ZQMenuTableCellView(QWidget* parent) : QWidget(parent) {
    bgView_ = new ZQColorView(this);
    bgView_->setColor(Qt::white);
    iconImageView_ = new QLabel(this);
    iconImageView_->setScaledContents(true);
    iconImageView_->hide();
    titleLabel_ = new QLabel(this);
    titleLabel_->setTextFormat(Qt::PlainText);  // a list's entries may be folder names
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With the children out of the way, presses and releases arrive at the row itself.
    bgView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    colourTitle(textColor_);
    resize(120, 30);
}

void ZQMenuTableCellView::colourTitle(const QColor& c) {
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::WindowText, c);
    titleLabel_->setPalette(palette);
}

void ZQMenuTableCellView::setText(const QString& text) {
    text_ = text;
    titleLabel_->setText(text);
}

void ZQMenuTableCellView::setTextColor(const QColor& c) {
    textColor_ = c;
    colourTitle(c);
}

void ZQMenuTableCellView::showIcon(const QString& name) {
    const QPixmap image = name.isEmpty() ? QPixmap() : ZQImageLibrary::imageNamed(name);
    iconImageView_->setPixmap(image);
    iconImageView_->setVisible(!image.isNull());
}

void ZQMenuTableCellView::setImageName(const QString& name) {
    imageName_ = name;
    showIcon(name);
    // The name decides the leading, not the pixmap: a name whose pixmap is null hides the icon but
    // keeps the text at 29.
    titleLeading_ = name.isEmpty() ? kPlainLeading : kIconLeading;
    layoutContent();
}

void ZQMenuTableCellView::setBackGroundColor(const QColor& c) {
    backGroundColor_ = c;
    bgView_->setColor(c);
}

void ZQMenuTableCellView::mouseEntered() {
    hovered_ = true;
    // A swatch changes only its border, so its colour stays visible under the mouse.
    if (backGroundColor_.isValid()) {
        bgView_->setBorderColor(QColor::fromRgbF(0.34f, 0.55f, 0.73f));
        bgView_->setBorderLineWith(1.0);
        return;
    }
    bgView_->setColor(hoverBgColor_);
    // Leaves imageName_ and the leading alone, so mouseExited can bring the rest icon back and the
    // text does not move.
    showIcon(hoverImageName_);
    colourTitle(textHoverColor_);
}

void ZQMenuTableCellView::mouseExited() {
    hovered_ = false;
    if (backGroundColor_.isValid()) {
        bgView_->setBorderColor(Qt::transparent);
        bgView_->setBorderLineWith(1.0);
        return;
    }
    bgView_->setColor(Qt::white);
    showIcon(imageName_);
    colourTitle(textColor_);
}

void ZQMenuTableCellView::enterEvent(QEnterEvent* event) {
    mouseEntered();
    QWidget::enterEvent(event);
}

void ZQMenuTableCellView::leaveEvent(QEvent* event) {
    mouseExited();
    QWidget::leaveEvent(event);
}

void ZQMenuTableCellView::mousePressEvent(QMouseEvent* event) {
    // A press with another button clears the mark, so only a left press can start a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ZQMenuTableCellView::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the row cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}

void ZQMenuTableCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void ZQMenuTableCellView::layoutContent() {
    bgView_->setGeometry(rect());
    // In a row 30 high the icon starts at (30 - 16) / 2 = 7.
    iconImageView_->setGeometry(kPlainLeading, (height() - kIconSize) / 2, kIconSize, kIconSize);
    titleLabel_->setGeometry(titleLeading_, 0, std::max(0, width() - titleLeading_ - 4), height());
}
