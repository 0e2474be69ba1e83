#include "app/library/grid/JXGridViewItemBase.h"

#include "app/project/ZQNotificationNames.h"

#include <QApplication>
#include <QToolTip>
#include <QWindow>

namespace {

// Makes the tooltips on screen see-through to the pointer: it goes to whatever lies beneath them.
void letThePointerThroughShownToolTips() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowType() != Qt::ToolTip || !top->isVisible()) continue;
        QWindow* handle = top->windowHandle();
        if (handle && !handle->flags().testFlag(Qt::WindowTransparentForInput))
            handle->setFlag(Qt::WindowTransparentForInput);
    }
}

}  // namespace

JXGridViewItemBase::JXGridViewItemBase(QWidget* parent) : QWidget(parent) {
    // The pointer moving over an item with no button down reaches the item first; the item passes it on
    // (QWidget ignores moves), so the grid, which hovers by the pointer's place, sees it. A widget without
    // tracking would swallow such a move and the grid would never hover the item under the pointer.
    setMouseTracking(true);
    observe(QStringLiteral("JXGridViewSelectAllItems"), [this](const core::Notification&) { selectAll(); });
    observe(AppNotification::JXGridViewDeSelectAllItems, [this](const core::Notification&) { deSelectAll(); });
}

JXGridViewItemBase::~JXGridViewItemBase() {
    for (auto token : observers_) core::NotificationCenter::defaultCenter().removeObserver(token);
}

// The tooltip shows below the resting pointer, over the item and often over its "+". The window system
// gives the pointer to the window it is over: onto the tooltip, it would leave the grid, which ends the
// hover and hides the "+", and a click there would only close the tooltip. So the item's tooltip lets the
// pointer through, as a label may: the pointer stays on the item, and a press on the "+" reaches it (any
// press closes the tooltip).
bool JXGridViewItemBase::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ToolTip && QToolTip::isVisible()) letThePointerThroughShownToolTips();
    return handled;
}

void JXGridViewItemBase::observe(const QString& name, core::NotificationCenter::Block block) {
    observers_.append(core::NotificationCenter::defaultCenter().addObserver(name, std::move(block)));
}

void JXGridViewItemBase::setSelected(bool selected) { selected_ = selected; }

void JXGridViewItemBase::setHovered(bool hovered) { hovered_ = hovered; }

void JXGridViewItemBase::prepareForReuse() {
    index_ = kNotPlaced;
    setSelected(false);
    selectable_ = true;
    setHovered(false);
}
