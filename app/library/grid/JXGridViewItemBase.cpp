#include "app/library/grid/JXGridViewItemBase.h"

#include "app/project/ZQNotificationNames.h"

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
