/*
 * Puts a still picture's settings into its timeline item while the user works, and adapts the two
 * tabs to the kind of item. setBaseItem stores the item, fills the controls and takes a copy; from
 * then on slider moves and picker choices write to the item itself, and notifications tell the
 * rest of the program. The helpers photo() and layer() decide which branch a method takes, so
 * baseItem_ has to be set before they are asked. Reset and Cancel run through resetValue, which
 * writes the copy's fields back, while OK has nothing left to apply.
 */
#include "app/editing/ZQImageEditView.h"

#include "app/controls/ZQEnabledButton.h"
#include "app/editing/ArrowStepper.h"
#include "app/editing/EditSliderMapping.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "ZQToolsKit/Tools/StringExtension.h"

#include <QLabel>


using namespace EditPanelLook;

// The handler does not look at the item in the notification, so the end of an edit of another item
// hides this panel too. The controls are built before the subscription.
ZQImageEditView::ZQImageEditView(QWidget* parent) : TabbedClipEditView(parent) {
    setUI();
    observe(AppNotification::KNotificationEndEdit, [this](const core::Notification&) { hide(); });
}

// Builds the controls once and leaves their places to layoutControls. The pickers are not made
// here: they appear on first request, so code that merely wants to look at them tests
// motionEditView_ and maskEditView_ for null.
void ZQImageEditView::setUI() {
    tabs_ = makeTabs(this, QStringLiteral("imageEditBtn"), QStringLiteral("motionEditBtn"), QStringLiteral("#image#"),
                     QStringLiteral("#motion#"));
    connect(tabs_.first, &QAbstractButton::clicked, this, [this] { actionForImageEdit(); });
    connect(tabs_.second, &QAbstractButton::clicked, this, [this] { actionForMotion(); });

    // The controls get a callback instead of an item, because no item exists yet at this point.
    // The callback asks photo() at the time of the call, so it follows a later setBaseItem and
    // gives null for a picture layer.
    picture_ = std::make_unique<PictureAdjustControls>(
        this,
        PictureAdjustControls::Names{
            "mirrorHBtn",
            {"constrastLabel", "constrastSlider", "constrastSliderCell", "constrastValue"},
            {"saturationLabel", "saturationSlider", "saturationSliderCell", "saturationValue"},
            {"brightnessLabel", "brightnessSlider", "brightnessSliderCell", "brightnessValue"},
            {"toneLabel", "toneSlider", "toneSliderCell", "toneValue"}},
        PictureAdjustControls::Mappings{EditSliders::pictureContrast, EditSliders::pictureSaturation,
                                        EditSliders::pictureBrightness, EditSliders::pictureHue},
        [this]() -> std::shared_ptr<ZQAVMainItem> { return photo(); });
    picture_->rotateLabel()->setText(QStringLiteral("#Rotate#"));
    picture_->contrast().caption->setText(QStringLiteral("#Contrast#"));
    picture_->saturation().caption->setText(QStringLiteral("#Saturation#"));
    picture_->brightness().caption->setText(QStringLiteral("#Brightness#"));
    picture_->hue().caption->setText(QStringLiteral("#tone#"));

    // The duration row shows how long the picture lasts on the timeline, where its length is changed by
    // trimming: the stepper beside it stays off.
    durtionLabel_ = makeLabel(this, QStringLiteral("durtionLabel"), QStringLiteral("Duration time"));
    durtionBgView_ = new ZQColorView(this);
    durtionBgView_->setObjectName(QStringLiteral("durtionBgView"));
    durtionBgView_->setBorderLineWith(1.0);
    durtionBgView_->setBorderColor(grey(101));
    durationInputLabel_ = makeLabel(durtionBgView_, QStringLiteral("durationInputLabel"), QStringLiteral("00:00:00.00"));
    durationInputLabel_->setAlignment(Qt::AlignCenter);
    durtionStepper_ = new ArrowStepper(this);
    durtionStepper_->setObjectName(QStringLiteral("durtionStepper"));
    durtionStepper_->setEnabled(false);

    // Created after the adjustment rows on the same parent, so it stacks above them once shown. It
    // then hides them and takes the left clicks that would otherwise reach them.
    imageBgView_ = new ZQNotMouseEventView(this);
    imageBgView_->setObjectName(QStringLiteral("imageBgView"));
    imageBgView_->setColor(panelColor());
    imageBgView_->hide();

    foot_ = makeFoot(new ZQNotMouseEventView(this), true);
    connect(foot_.reset, &QAbstractButton::clicked, this, [this] { actionForReset(); });
    connect(foot_.cancel, &QAbstractButton::clicked, this, [this] { actionForCancel(); });
    connect(foot_.sure, &QAbstractButton::clicked, this, [this] { actionForSure(); });
    // Never shorter than the tabs, rotation, the four colour rows, the duration and the foot: a shorter area scrolls the panel.
    setMinimumHeight(kMinimumHeight);
    resize(340, 640);
}

// Works downwards from the tabs and upwards from the foot; the backdrop and the pickers fill what
// lies between. Widths and heights are clamped at 0 so that a very small panel never yields a
// negative size.
void ZQImageEditView::layoutControls() {
    const int w = width(), inner = std::max(0, w - 2 * kMargin);
    const int tabBottom = placeTabs(tabs_, w);
    int y = tabBottom + 24;
    // place() returns the y where its rows end, which is where the duration row starts.
    y = picture_->place(kMargin, y, inner);
    // The columns follow from the widths: 110 for the label plus a gap of 6 gives 116, then 120
    // for the frame and a gap of 4 put the stepper at kMargin + 240. The label (24 high at y + 6)
    // and the frame (28 high at y + 4) share the centre line y + 18.
    durtionLabel_->setGeometry(kMargin, y + 6, 110, 24);
    durtionBgView_->setGeometry(kMargin + 116, y + 4, 120, 28);
    // Relative to durtionBgView_, its parent, hence the origin 0, 0.
    durationInputLabel_->setGeometry(0, 0, 120, 28);
    durtionStepper_->setGeometry(kMargin + 116 + 120 + 4, y + 4, 16, 28);
    placeFoot(foot_, w, height());
    const int footTop = foot_.view->y();
    // Leaves one pixel free at each side and below the tabs. With tabBottom 40, footTop 600 and a
    // width of 340 the area starts at y 41, is 338 wide and 559 high, and ends exactly at the
    // foot.
    imageBgView_->setGeometry(1, tabBottom + 1, std::max(0, w - 2), std::max(0, footTop - tabBottom - 1));
    // Reads the fields, not the accessors, which would create both pickers during a mere layout.
    for (ZQMotionEditView* picker : {motionEditView_.data(), maskEditView_.data()})
        if (picker) picker->setGeometry(pickerFrame(w, tabBottom, footTop));
}

// Callers take null to mean that the item is not a main-track picture, or that there is no item,
// and go on to test layer().
std::shared_ptr<ZQAVPhotoItem> ZQImageEditView::photo() const {
    return itemAs<ZQAVPhotoItem>();
}

std::shared_ptr<ZQAVPhotoLayerItem> ZQImageEditView::layer() const {
    return itemAs<ZQAVPhotoLayerItem>();
}

// The item is stored first because photo(), layer() and luangrageChange read it. A null item fills
// nothing and takes no copy.
void ZQImageEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    baseItem_ = item;
    if (const auto picture = photo()) {
        picture_->fill();
        durationInputLabel_->setText(
            kit::StringExtension::convertDoubleToFrameString(picture->timeRange().duration.seconds()));
    } else if (layer()) {
        // A layer has no adjustment rows to offer, so the panel opens directly on its motion list,
        // with the backdrop over the rows and the picker raised above the backdrop.
        ZQMotionEditView* picker = motionEditView();
        picker->show();
        imageBgView_->show();
        picker->raise();
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
        // The picker keeps this block, so it holds the panel weakly: a call after the panel has
        // gone does nothing.
        picker->setCheckBlcok([panel = QPointer<ZQImageEditView>(this)](const std::shared_ptr<ZQEditBasicEntity>& r) {
            if (panel) panel->chooseLayerMotion(r);
        });
        tabs_.first->setTitle(text("motion"));
        tabs_.second->setTitle(text("mask"));
    }
    luangrageChange();
    // Both Reset and Cancel restore from this one copy, so Reset goes back to the state at opening
    // and not to the step before the last change.
    if (item) baseItemCopy_ = item->copy();
}

// The general texts need no item, but the tab titles depend on its kind, so without an item the
// tabs keep the titles they have.
void ZQImageEditView::luangrageChange() {
    picture_->setTexts();
    setFootTexts(foot_);
    if (!baseItem_) return;
    const bool mainPicture = bool(photo());
    tabs_.first->setTitle(text(mainPicture ? "image" : "motion"));
    tabs_.second->setTitle(text(mainPicture ? "motion" : "mask"));
}

// ---- Tabs and pickers

ZQMotionEditView* ZQImageEditView::motionEditView() {
    return lazyPicker(motionEditView_, QStringLiteral("motionEditView"));
}

ZQMotionEditView* ZQImageEditView::maskEditView() {
    return lazyPicker(maskEditView_, QStringLiteral("maskEditView"));
}

// Handles the first tab, which means adjustments for a main-track picture and motion for a layer.
void ZQImageEditView::actionForImageEdit() {
    selectTab(tabs_.first, tabs_.second);
    if (photo()) {
        // Uncovers the adjustment rows, which lie under the backdrop and the picker. The accessor
        // makes the picker if the motion tab was never opened, just to hide it.
        imageBgView_->hide();
        motionEditView()->hide();
    } else if (layer()) {
        ZQMotionEditView* picker = motionEditView();
        // The choice block is not set again: for a layer this picker keeps the one from
        // setBaseItem, since the second tab uses the mask picker.
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
        picker->show();
        picker->raise();
        maskEditView()->hide();
    }
}

// Handles the second tab: motion for a main-track picture, masks for a layer.
void ZQImageEditView::actionForMotion() {
    selectTab(tabs_.second, tabs_.first);
    const QPointer<ZQImageEditView> panel(this);
    if (photo()) {
        ZQMotionEditView* picker = motionEditView();
        // The backdrop is raised before the picker; in the reverse order it would cover the cells
        // and take their clicks.
        imageBgView_->show();
        imageBgView_->raise();
        picker->show();
        picker->raise();
        maskEditView()->hide();
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
        // Replaces the previous block, so opening the tab repeatedly does not make one choice run
        // several times.
        picker->setCheckBlcok([panel](const std::shared_ptr<ZQEditBasicEntity>& r) {
            if (panel) panel->chooseMainMotion(r);
        });
    } else if (layer()) {
        // The backdrop has been visible since setBaseItem in this case, so it is enough to swap
        // the two pickers.
        ZQMotionEditView* picker = maskEditView();
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMaskArray()));
        picker->show();
        picker->raise();
        motionEditView()->hide();
        picker->setCheckBlcok([panel](const std::shared_ptr<ZQEditBasicEntity>& r) {
            if (panel) panel->chooseMask(r);
        });
    }
}

// Reached through the picker's block. A record that is not a motion, or an item that is no longer
// a main-track picture, changes nothing and posts nothing.
void ZQImageEditView::chooseMainMotion(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto motion = std::dynamic_pointer_cast<ZQImageMotionEntity>(record);
    const auto picture = photo();
    if (!motion || !picture) return;
    picture->setAnimationType(motion->motionType());
    // The compositor places the picture by its motion at every frame: play the clip again to show it.
    if (const auto player = ZQAVBuilder::sharedInstance().player()) player->replay();
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
}

// The layer counterpart of chooseMainMotion: it does not replay the player but announces the new
// animation first and the reload second. The item already holds the motion when listeners run.
void ZQImageEditView::chooseLayerMotion(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto motion = std::dynamic_pointer_cast<ZQImageMotionEntity>(record);
    const auto picture = layer();
    if (!motion || !picture) return;
    picture->setAnimationType(motion->motionType());
    post(AppNotification::NotificationAddImageAnimation, baseItem_);
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
}

// The mask is stored by its source name, and before the post, so that a listener reading the item
// finds the new one.
void ZQImageEditView::chooseMask(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto mask = std::dynamic_pointer_cast<ZQReMaskEntity>(record);
    const auto picture = layer();
    if (!mask || !picture) return;
    picture->setMaskImageName(mask->sourceName());
    markProjectChanged();
    post(AppNotification::NotificationAddImageMask, baseItem_);
}

// ---- Reset, Cancel, OK

void ZQImageEditView::resetValue() {
    if (const auto picture = photo()) {
        // The copy must be of the same kind as the item; if there is none, the item stays
        // untouched instead of being half restored.
        const auto copy = std::dynamic_pointer_cast<ZQAVPhotoItem>(baseItemCopy_);
        if (!copy) return;
        picture->setRadians(copy->radians());
        picture->setFlipHorizontal(copy->flipHorizontal());
        picture->setFlipVertical(copy->flipVertical());
        picture->setContrast(copy->contrast());
        picture->setBrightness(copy->brightness());
        picture->setSaturation(copy->saturation());
        picture->setHue(copy->hue());
        // The copy carries the motion (a split keeps it), so Reset and Cancel give it back too.
        picture->setAnimationType(copy->animationType());
        // The fields were changed behind the controls' back, so the sliders have to be filled
        // again or they would go on showing the discarded values.
        picture_->fill();
    } else if (const auto picture = layer()) {
        const auto copy = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(baseItemCopy_);
        if (!copy) return;
        picture->setMaskImageName(copy->maskImageName());
        picture->setAnimationType(copy->animationType());
        // No control of this panel sets the frame, yet it is restored as well: a move or resize
        // made elsewhere since the copy was taken is undone too.
        picture->setFrame(copy->frame());
    }
}

// The panel stays open and the copy is kept, so the user can go on editing and reset again to the
// same state.
void ZQImageEditView::actionForReset() {
    resetValue();
    post(AppNotification::NotificationEditReset, baseItem_);
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
}

// The fields are put back before the notifications go out, so listeners see the item as it was at
// opening.
void ZQImageEditView::actionForCancel() {
    resetValue();
    hide();
    // The end of the edit removes the panel (released later); the second post still needs the item.
    const std::shared_ptr<ZQAVBaseItem> item = baseItem_;
    post(AppNotification::KNotificationEndEdit, item);
    post(AppNotification::KNotificationEditReloadVideo, item);
}

// Every choice is already in the item, so accepting only closes the panel and ends the edit.
void ZQImageEditView::actionForSure() {
    hide();
    post(AppNotification::KNotificationEndEdit, baseItem_);
}
