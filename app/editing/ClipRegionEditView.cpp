/*
 * Carries the life of one clip edit for the panels built on it. A derived panel fills in the clip
 * and its copy and calls holdSavedForm, which registers a function that builds the clip's saved
 * form on demand. Either way out, endEdit or closeEdit, withdraws that function and ends the
 * builder's edit once, guarded by editEnded_.
 */
#include "app/editing/ClipRegionEditView.h"

#include "app/editing/ClipPictureArea.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

#include <QPointer>

ClipRegionEditView::ClipRegionEditView(QWidget* parent) : ZQBasicEditView(parent) {
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { luangrageChange(); });
    cutBgView_ = new ClipPictureArea(this);
}

ClipRegionEditView::~ClipRegionEditView() {
    releaseSavedForm();
}

void ClipRegionEditView::resizeEvent(QResizeEvent* event) {
    ZQBasicEditView::resizeEvent(event);
    layoutControls();
    // Comes after layoutControls because the picture is fitted to the size the picture area has at
    // that moment.
    loadImageView();
}

std::shared_ptr<ZQAVMainItem> ClipRegionEditView::mainItem() const {
    return std::dynamic_pointer_cast<ZQAVMainItem>(baseItem_);
}

std::shared_ptr<ZQAVMainItem> ClipRegionEditView::mainCopy() const {
    return std::dynamic_pointer_cast<ZQAVMainItem>(baseItemCopy_);
}

void ClipRegionEditView::makeFoot(std::function<void()> cancel, std::function<void()> sure) {
    foot_ = EditPanelLook::makeFoot(new ZQColorView(this), false);
    connect(foot_.cancel, &QAbstractButton::clicked, this, std::move(cancel));
    connect(foot_.sure, &QAbstractButton::clicked, this, std::move(sure));
}

void ClipRegionEditView::holdSavedForm() {
    releaseSavedForm();
    if (!mainItem() || !mainCopy()) return;
    // The pointer is kept as the key of the registration, so release clears the same entry even if
    // baseItem_ has changed since.
    savedFormItem_ = baseItem_.get();
    ZQTrackManager::trackManager().setSavedForm(
        savedFormItem_, [panel = QPointer<ClipRegionEditView>(this)]() -> std::shared_ptr<ZQAVBaseItem> {
            // The manager may call this after the panel is gone, hence the guarded pointer and the
            // null answer. The rotation and crop are read at the time of the call, not at
            // registration.
            if (!panel) return nullptr;
            const auto clip = panel->mainItem();
            const auto copy = panel->mainCopy();
            if (!clip || !copy) return nullptr;
            return clip->frozenCopyPlaced(copy->radians(), panel->cropToSave());
        });
}

void ClipRegionEditView::releaseSavedForm() {
    if (!savedFormItem_) return;
    ZQTrackManager::trackManager().setSavedForm(savedFormItem_, {});
    savedFormItem_ = nullptr;
}

QRectF ClipRegionEditView::cropToSave() const {
    const auto clip = mainItem();
    return clip ? clip->cropFrame() : QRectF();
}

// Hiding and releasing run on every call and do no harm when repeated; the flag guards the
// builder's endEdit, and is set before that call so that a nested one stops here.
void ClipRegionEditView::endEdit() {
    hide();
    releaseSavedForm();
    if (editEnded_) return;
    editEnded_ = true;
    ZQAVBuilder::sharedInstance().endEdit();
}

void ClipRegionEditView::closeEdit(const std::function<void()>& putBack) {
    if (editEnded_) return;
    // The clip is put back while the builder's edit is still open, and before the panel lets go of
    // the saved form.
    if (putBack) putBack();
    endEdit();
}
