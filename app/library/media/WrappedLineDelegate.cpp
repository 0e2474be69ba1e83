#include "app/library/media/WrappedLineDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The room above and below a row's lines; a rule lies in the middle of the gap between two rows.
constexpr int kRowGap = 7;
const QColor kRuleColour(212, 212, 212);

QStyle* styleOf(const QStyleOptionViewItem& item) {
    return item.widget ? item.widget->style() : QApplication::style();
}

// The room Qt's styles leave between a row's edges and its text, on either side.
int textMargin(const QStyleOptionViewItem& item) {
    return styleOf(item)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
}

// Lays the item's text out in lines of `width`, as Qt's styles do but breaking a word that does not fit
// a line; answers the size the lines take.
QSizeF layOut(QTextLayout& layout, const QStyleOptionViewItem& item, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(item.direction);
    option.setAlignment(QStyle::visualAlignment(item.direction, item.displayAlignment));
    layout.setTextOption(option);
    layout.setFont(item.font);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, height};
}

}  // namespace

void WrappedLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QRect textRect = styleOf(item)->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    const QString text = std::exchange(item.text, QString());
    // The row's background and focus as the style draws them; the text is drawn here.
    styleOf(item)->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    if (text.isEmpty()) return;

    const int margin = textMargin(item);
    const QRect area = textRect.adjusted(margin, kRowGap / 2, -margin, -(kRowGap - kRowGap / 2));
    QTextLayout layout(text);
    const QSizeF size = layOut(layout, item, area.width());
    // Placed in the row as the style places its text.
    const QRect placed = QStyle::alignedRect(item.direction, item.displayAlignment,
                                             QSize(area.width(), int(std::ceil(size.height()))), area);
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    painter->save();
    painter->setPen(item.palette.color(
        group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, placed.topLeft());
    // A wrapped row reads as one entry: a rule across the list parts it from the next.
    if (index.row() + 1 < index.model()->rowCount(index.parent())) {
        painter->setPen(kRuleColour);
        painter->drawLine(option.rect.left() + margin, option.rect.bottom(), option.rect.right() - margin,
                          option.rect.bottom());
    }
    painter->restore();
}

QSize WrappedLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Before the view has a width for its rows there is nothing to wrap to.
    if (item.text.isEmpty() || !item.rect.isValid() || !(item.features & QStyleOptionViewItem::WrapText))
        return QStyledItemDelegate::sizeHint(option, index);
    const int margin = textMargin(item);
    QTextLayout layout(item.text);
    const QSizeF size = layOut(layout, item, item.rect.width() - 2 * margin);
    return {int(std::ceil(size.width())) + 2 * margin, int(std::ceil(size.height())) + kRowGap};
}
