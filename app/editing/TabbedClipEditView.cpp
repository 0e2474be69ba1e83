/*
 * Holds the plumbing common to both tabbed panels: it lays out again on resize, follows language
 * changes and passes each clip action on to picture_. The derived panel has to create picture_
 * before any of these actions can run.
 */
#include "app/editing/TabbedClipEditView.h"

#include "app/editing/ZQMotionEditView.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"

TabbedClipEditView::TabbedClipEditView(QWidget* parent) : ZQBasicEditView(parent) {
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { luangrageChange(); });
}

TabbedClipEditView::~TabbedClipEditView() = default;

void TabbedClipEditView::resizeEvent(QResizeEvent* event) {
    ZQBasicEditView::resizeEvent(event);
    layoutControls();
}

// The slot is filled before layoutControls runs, so the layout can already find the new picker. A
// QPointer turns null when its widget is destroyed, and the next request then builds a fresh
// picker.
ZQMotionEditView* TabbedClipEditView::lazyPicker(QPointer<ZQMotionEditView>& slot, const QString& name) {
    if (!slot) {
        slot = ViewExtension::loadForNib<ZQMotionEditView>();
        slot->setObjectName(name);
        slot->setParent(this);
        slot->hide();
        layoutControls();
    }
    return slot;
}

void TabbedClipEditView::actionForRotateLeft() {
    picture_->rotateLeft();
}

void TabbedClipEditView::actionForRotateRight() {
    picture_->rotateRight();
}

void TabbedClipEditView::actionHorizonFlip() {
    picture_->flipHorizontal();
}

void TabbedClipEditView::actionForVerticalFlip() {
    picture_->flipVertical();
}

void TabbedClipEditView::actionForContrastChanged() {
    picture_->contrastChanged();
}

void TabbedClipEditView::actionForSaturationChanged() {
    picture_->saturationChanged();
}

void TabbedClipEditView::actionForBrightnessChanged() {
    picture_->brightnessChanged();
}

void TabbedClipEditView::actionForHueChanged() {
    picture_->hueChanged();
}
