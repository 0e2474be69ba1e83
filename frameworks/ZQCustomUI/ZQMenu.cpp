/*
 * Lays out, paints and follows the mouse over a pop-up list of rows. Row places are worked out
 * from the item list on each call, and painting and hit testing both take them from rowRect().
 * Mouse moves go to setHovered(), which opens and closes sub-menus; a left release goes to
 * chooseItemAtIndex(), which closes the menus up through parentMenu_ before the action runs.
 * hovered_ and pressed_ hold a row index or -1, and both are reset when the menu hides.
 */
#include "frameworks/ZQCustomUI/ZQMenu.h"

#include "frameworks/ZQCustomUI/ScreenCompositing.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQMenuSeparatorItem.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

constexpr double kLeftPadding = 30.0;   // room for the tick
constexpr double kRightPadding = 24.0;  // room for the sub-menu indicator
constexpr double kIconSize = 16.0;
constexpr int kMinimumWidth = 120;
const QColor kOpaqueFrameColor(200, 200, 200);  // the edge of a menu drawn without see-through corners

}  // namespace

ZQMenu::ZQMenu(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground, ScreenCompositing::composites());
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, Qt sends moves only while a button is held, and rows would not light up
    // under a free mouse.
    setMouseTracking(true);
    itemFont_ = font();
}

void ZQMenu::setRowHeight(double h) {
    rowHeight_ = std::max(1.0, h);
    resize(sizeHint());
}

void ZQMenu::setRadius(double r) {
    radius_ = std::max(0.0, r);
    update();
}

void ZQMenu::setItemFont(const QFont& font) {
    itemFont_ = font;
    resize(sizeHint());
}

void ZQMenu::setBackgroundColor(const QColor& c) {
    backgroundColor_ = c;
    update();
}

void ZQMenu::setXOffsetBetweenIconTitle(double offset) {
    xOffset_ = offset;
    resize(sizeHint());
}

void ZQMenu::addItem(ZQMenuItem* item) {
    if (!item || items_.contains(item)) return;
    item->setParent(this);
    items_.append(item);
    resize(sizeHint());
}

// A labelX() of zero or more wins. Otherwise the title starts at 30, or at 30 + 16 + 6 = 52 with
// an icon, moved by xOffset_ but never left of 8.
double ZQMenu::titleX(const ZQMenuItem* item) const {
    if (item->labelX() >= 0.0) return item->labelX();
    double x = kLeftPadding + (item->iconImage().isNull() ? 0.0 : kIconSize + 6.0) + xOffset_;
    return std::max(8.0, x);
}

// With the default row height, two rows and a separator give 8 + 30 + 30 + 9 = 77. Separators add
// height but no width.
QSize ZQMenu::sizeHint() const {
    const QFontMetrics metrics(itemFont_);
    double width = kMinimumWidth;
    double height = 2 * kVerticalPadding;
    for (const ZQMenuItem* item : items_) {
        height += item->isSeparator() ? kSeparatorHeight : rowHeight_;
        if (!item->isSeparator())
            width = std::max(width, titleX(item) + metrics.horizontalAdvance(item->title()) + kRightPadding);
    }
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

// The top is summed unrounded, so rounding errors do not add up: rows 30.4 high start at 4, 34 and
// 65. An index outside the list gives an empty rectangle.
QRect ZQMenu::rowRect(int index) const {
    if (index < 0 || index >= items_.size()) return {};
    double y = kVerticalPadding;
    for (int i = 0; i < index; ++i) y += items_[i]->isSeparator() ? kSeparatorHeight : rowHeight_;
    const double h = items_[index]->isSeparator() ? kSeparatorHeight : rowHeight_;
    return QRect(0, int(std::lround(y)), width(), int(std::lround(h)));
}

int ZQMenu::itemIndexAt(QPoint point) const {
    for (int i = 0; i < items_.size(); ++i)
        if (rowRect(i).contains(point)) return i;
    return -1;
}

// A row with a sub-menu passes here, because setHovered() must be able to light it and open the
// sub-menu; chooseItemAtIndex() turns it away itself.
bool ZQMenu::canChoose(int index) const {
    if (index < 0 || index >= items_.size()) return false;
    const ZQMenuItem* item = items_[index];
    return !item->isSeparator() && item->isEnabled();
}

bool ZQMenu::chooseItemAtIndex(int index) {
    if (!canChoose(index)) return false;
    ZQMenuItem* item = items_[index];
    if (item->subMenu()) return false;  // a sub-menu opens; it is not an action
    // Closing with WA_DeleteOnClose only schedules the deletion, so the item still exists for the
    // call that follows.
    closeChain();
    item->sendAction();
    return true;
}

// Closes from the innermost menu outwards. The QPointer turns null if the parent is destroyed
// meanwhile, which ends the walk.
void ZQMenu::closeChain() {
    QPointer<ZQMenu> parent = parentMenu_;
    close();
    if (parent) parent->closeChain();
}

void ZQMenu::showAt(QPoint topLeft) {
    // The screen is asked again until the menu's window exists (a kept sub-menu keeps its first answer).
    if (!testAttribute(Qt::WA_WState_Created))
        setAttribute(Qt::WA_TranslucentBackground, ScreenCompositing::composites());
    const QSize size = sizeHint();
    resize(size);
    if (QScreen* screen = QGuiApplication::screenAt(topLeft) ? QGuiApplication::screenAt(topLeft)
                                                               : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last column inside, hence the + 1: on columns 0 to 1919, a menu
        // 200 wide asked for at 1800 moves to 1720. The inner max keeps the bounds in the order
        // std::clamp needs when the menu is wider than the screen; it then starts at the left
        // edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    }
    move(topLeft);
    show();
    raise();
}

void ZQMenu::popMenuToMouseLocation(QPoint screenPoint) { showAt(screenPoint); }

// Without a view the menu opens at the mouse pointer. Above a view, a menu 68 high starts at y =
// -68 in the view's coordinates, so its lower edge meets the view's top, unless showAt() shifts it
// to fit the screen.
void ZQMenu::popMenuToView(QWidget* view, QPointF offset, int direction) {
    if (!view) return showAt(QCursor::pos());
    const int x = int(std::lround(offset.x()));
    const QSize size = sizeHint();
    const QPoint topLeft = direction == 1 ? view->mapToGlobal(QPoint(x, view->height()))
                                          : view->mapToGlobal(QPoint(x, -size.height()));
    showAt(topLeft);
}

void ZQMenu::setHovered(int index) {
    // A separator or disabled row counts as no row, so moving onto one also closes an open
    // sub-menu.
    const int next = canChoose(index) ? index : -1;
    if (next == hovered_) return;
    hovered_ = next;
    update();
    if (openSubMenu_ && (next < 0 || items_[next]->subMenu() != openSubMenu_)) {
        openSubMenu_->close();
        // A kept sub-menu is not destroyed by closing, so the pointer would stay set and
        // leaveEvent() would go on holding the highlight.
        openSubMenu_.clear();
    }
    if (next >= 0 && items_[next]->subMenu()) openSubMenu(next);
}

void ZQMenu::openSubMenu(int index) {
    ZQMenu* sub = items_[index]->subMenu();
    if (!sub || !isVisible()) return;
    sub->parentMenu_ = this;
    openSubMenu_ = sub;
    // Starting one padding above the row cancels the sub-menu's own top padding, so its first row
    // lines up with this one.
    sub->showAt(mapToGlobal(QPoint(width() - 2, rowRect(index).top() - kVerticalPadding)));
}

bool ZQMenu::drawsOpaque() const { return !testAttribute(Qt::WA_TranslucentBackground); }

void ZQMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    if (drawsOpaque()) {
        // No see-through corners: every pixel is the menu's own, inside a thin frame.
        QColor fill = backgroundColor_;
        fill.setAlpha(255);
        painter.fillRect(rect(), fill);
        painter.setPen(kOpaqueFrameColor);
        // The half-pixel inset puts the one-pixel pen on whole pixels, which keeps the frame sharp
        // under antialiasing.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        background.addRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    } else {
        background.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(background, backgroundColor_);
    }
    // Keeps row fills off the rounded corners or, on an opaque menu, off the frame.
    painter.setClipPath(background);
    painter.setFont(itemFont_);

    for (int i = 0; i < items_.size(); ++i) {
        const ZQMenuItem* item = items_[i];
        const QRectF row = rowRect(i);
        if (item->isSeparator()) {
            // The cast relies on isSeparator() being true only for ZQMenuSeparatorItem and classes
            // derived from it.
            const auto* separator = static_cast<const ZQMenuSeparatorItem*>(item);
            painter.setPen(QPen(separator->color(), separator->lineWidth()));
            painter.drawLine(QPointF(8, row.center().y()), QPointF(row.right() - 8, row.center().y()));
            continue;
        }
        const bool hovered = i == hovered_;
        // The pressed colour shows only while the mouse is still on the row that was pressed.
        const bool pressed = hovered && i == pressed_;
        if (hovered && item->hoverBackgroundColor().isValid()) painter.fillRect(row, item->hoverBackgroundColor());
        QColor titleColour = pressed ? item->titleDownColor() : hovered ? item->titleHoverColor() : item->titleColor();
        if (!item->isEnabled()) titleColour.setAlphaF(titleColour.alphaF() * 0.4);
        if (item->showsTick()) {
            painter.setPen(QPen(titleColour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const double cy = row.center().y();
            QPainterPath tick;
            tick.moveTo(10, cy);
            tick.lineTo(14, cy + 4);
            tick.lineTo(21, cy - 4);
            painter.drawPath(tick);
        }
        const QPixmap icon = hovered ? item->iconHoverImage() : item->iconImage();
        if (!icon.isNull()) {
            QRectF target(kLeftPadding, row.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
            painter.drawPixmap(target, icon, QRectF(icon.rect()));
        }
        // The tick may have left its thicker pen set; the indicator lines below use this one too.
        painter.setPen(titleColour);
        const double x = titleX(item);
        painter.drawText(QRectF(x, row.top(), row.width() - x - 8, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         item->title());
        if (item->subMenu() && item->indicatorEnable()) {
            const double cy = row.center().y(), rx = row.right() - 12;
            painter.drawLine(QPointF(rx - 3, cy - 4), QPointF(rx + 1, cy));
            painter.drawLine(QPointF(rx + 1, cy), QPointF(rx - 3, cy + 4));
        }
    }
}

void ZQMenu::mouseMoveEvent(QMouseEvent* event) { setHovered(itemIndexAt(event->position().toPoint())); }

void ZQMenu::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint())) {
        // A press outside a pop-up menu closes it (Qt delivers it here while the menu is open).
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = canChoose(itemIndexAt(event->position().toPoint())) ? itemIndexAt(event->position().toPoint()) : -1;
    update();
    event->accept();
}

void ZQMenu::mouseReleaseEvent(QMouseEvent* event) {
    const int index = itemIndexAt(event->position().toPoint());
    pressed_ = -1;
    update();
    event->accept();
    // Comes last because it can close this menu and run the item's action.
    if (event->button() == Qt::LeftButton) chooseItemAtIndex(index);
}

void ZQMenu::leaveEvent(QEvent* event) {
    // With a sub-menu open the row stays lit, so the mouse can cross into the sub-menu without
    // closing it.
    if (!openSubMenu_) setHovered(-1);
    QWidget::leaveEvent(event);
}

// Each sub-menu does the same as it hides, so the whole branch below closes. A kept sub-menu needs
// the reset, or it would open next time with an old row lit.
void ZQMenu::hideEvent(QHideEvent* event) {
    if (openSubMenu_) openSubMenu_->close();
    hovered_ = -1;
    pressed_ = -1;
    QWidget::hideEvent(event);
}
