/*
 * Holds what the edit panels share: choosing and creating the panel for an item, passing items
 * through notifications, drawing the frame and stopping mouse events. An item's class gives a
 * panel kind, the kind gives a new panel, and the item itself reaches that panel separately
 * through setBaseItem. Observers go through one list of tokens, which the destructor uses to
 * unregister them. The constructor registers this way too, so a coming project change ends an open
 * panel through its own cancelEdit.
 */
#include "app/editing/ZQBasicEditView.h"

#include "app/editing/EditPanelLook.h"
#include "app/editing/ZQAudioEditView.h"
#include "app/editing/ZQImageEditView.h"
#include "app/editing/ZQVideoEditView.h"
#include "app/editing/ZQWordEditView.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

ZQBasicEditView::ZQBasicEditView(QWidget* parent) : ZQColorView(parent) {
    setColor(EditPanelLook::panelColor());
    // The block runs after construction, so cancelEdit reaches the derived panel's override. A
    // panel already hidden by OK must be skipped, or its Cancel would undo the confirmed edit.
    observe(AppNotification::NotificationProjectWillChange, [this](const core::Notification&) {
        if (!ended()) cancelEdit();
    });
}

ZQBasicEditView::~ZQBasicEditView() {
    for (const auto token : observers_) core::NotificationCenter::defaultCenter().removeObserver(token);
}

void ZQBasicEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>&) {}

ZQBasicEditView::PanelKind ZQBasicEditView::panelKindForItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    const ZQAVBaseItem* raw = item.get();
    if (!raw) return PanelKind::none;
    // The first match wins: an item that fitted two of these tests would get the earlier panel.
    if (dynamic_cast<const ZQAVVideoItem*>(raw) || dynamic_cast<const ZQAVVideoStackItem*>(raw))
        return PanelKind::video;
    if (dynamic_cast<const ZQAVPhotoItem*>(raw) || dynamic_cast<const ZQAVPhotoLayerItem*>(raw))
        return PanelKind::picture;
    if (dynamic_cast<const ZQAVAudioItem*>(raw)) return PanelKind::audio;
    if (dynamic_cast<const ZQAVRichTextItem*>(raw)) return PanelKind::text;
    return PanelKind::none;
}

ZQBasicEditView* ZQBasicEditView::loadPanel(PanelKind kind) {
    switch (kind) {
        case PanelKind::video:
            return ViewExtension::loadForNib<ZQVideoEditView>();
        case PanelKind::picture:
            return ViewExtension::loadForNib<ZQImageEditView>();
        case PanelKind::audio:
            return ViewExtension::loadForNib<ZQAudioEditView>();
        case PanelKind::text:
            return ViewExtension::loadForNib<ZQWordEditView>();
        case PanelKind::none:
            break;
    }
    return nullptr;
}

QVariant ZQBasicEditView::itemObject(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (!item) return {};
    return QVariant::fromValue(item);
}

std::shared_ptr<ZQAVBaseItem> ZQBasicEditView::itemFromObject(const QVariant& object) {
    // The invalid QVariant that itemObject gives for a null item fails this test, so null comes
    // back as nullptr.
    if (!object.canConvert<std::shared_ptr<ZQAVBaseItem>>()) return nullptr;
    return object.value<std::shared_ptr<ZQAVBaseItem>>();
}

void ZQBasicEditView::markProjectChanged() { ZQTrackManager::trackManager().setProjectChange(true); }

void ZQBasicEditView::post(const QString& name, const std::shared_ptr<ZQAVBaseItem>& item) {
    core::NotificationCenter::defaultCenter().post(name, itemObject(item));
}

void ZQBasicEditView::observe(const QString& name, std::function<void(const core::Notification&)> block) {
    // The QPointer becomes null when the panel is destroyed, so a late call skips the block, which
    // may use the panel.
    QPointer<ZQBasicEditView> self(this);
    observers_.append(core::NotificationCenter::defaultCenter().addObserver(
        name, [self, block = std::move(block)](const core::Notification& notification) {
            if (self) block(notification);
        }));
}

void ZQBasicEditView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawColorView(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(EditPanelLook::frameColor(), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the edge pixels: at 340 by 640 the line
    // runs from 0.5 to 339.5 across and 0.5 to 639.5 down.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

bool ZQBasicEditView::ended() const {
    // Hidden on purpose, not merely inside a window not shown yet.
    return isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
}

bool ZQBasicEditView::keeps(const QMouseEvent* event) const {
    // A release names its button only in button(), a move only in buttons(), so both are needed.
    // The right button is tested first and is kept even where swallowsLeftMouse returns false.
    const Qt::MouseButtons buttons = event->button() | event->buttons();
    if (buttons & Qt::RightButton) return true;
    return swallowsLeftMouse();
}

void ZQBasicEditView::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(keeps(event));
}

void ZQBasicEditView::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(keeps(event));
}

void ZQBasicEditView::mouseMoveEvent(QMouseEvent* event) {
    event->setAccepted(keeps(event));
}
