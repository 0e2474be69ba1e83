#include "app/editing/ZQImageEditView.h"

#include "app/controls/ZQEnabledButton.h"
#include "app/editing/EditSliderMapping.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QLabel>

#include <numbers>

using namespace EditPanelLook;

ZQImageEditView::ZQImageEditView(QWidget* parent) : ZQBasicEditView(parent) {
    setUI();
    observe(AppNotification::KNotificationEndEdit, [this](const core::Notification&) { hide(); });
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { luangrageChange(); });
}

void ZQImageEditView::setUI() {
    tabs_ = makeTabs(this, QStringLiteral("imageEditBtn"), QStringLiteral("motionEditBtn"), QStringLiteral("#image#"),
                     QStringLiteral("#motion#"));
    connect(tabs_.first, &QAbstractButton::clicked, this, [this] { actionForImageEdit(); });
    connect(tabs_.second, &QAbstractButton::clicked, this, [this] { actionForMotion(); });

    rotateLabel_ = makeLabel(this, QStringLiteral("rotateLabel"), QStringLiteral("#Rotate#"));
    auto makeImageButton = [this](const char* name, const char* image) {
        auto* button = new ZQHoverButton2(this);
        button->setObjectName(QString::fromLatin1(name));
        styleImageButton(button, QString::fromLatin1(image));
        return button;
    };
    rotateLeftBtn_ = makeImageButton("rotateLeftBtn", "editRotateLeft");
    rotateRightBtn_ = makeImageButton("rotateRightBtn", "editRotateRight");
    mirrorHBtn_ = makeImageButton("mirrorHBtn", "editMirrorH");
    mirrorVBtn_ = makeImageButton("mirrorVBtn", "editMirrorV");
    connect(rotateLeftBtn_, &QAbstractButton::clicked, this, [this] { actionForRotateLeft(); });
    connect(rotateRightBtn_, &QAbstractButton::clicked, this, [this] { actionForRotateRight(); });
    connect(mirrorHBtn_, &QAbstractButton::clicked, this, [this] { actionHorizonFlip(); });
    connect(mirrorVBtn_, &QAbstractButton::clicked, this, [this] { actionForVerticalFlip(); });

    contrast_ = makeSliderRow(
        this, {"constrastLabel", "constrastSlider", "constrastSliderCell", "constrastValue"}, 0, 2, true);
    saturation_ = makeSliderRow(
        this, {"saturationLabel", "saturationSlider", "saturationSliderCell", "saturationValue"}, 0, 2, true);
    brightness_ = makeSliderRow(
        this, {"brightnessLabel", "brightnessSlider", "brightnessSliderCell", "brightnessValue"}, -1, 1, true);
    tone_ = makeSliderRow(this, {"toneLabel", "toneSlider", "toneSliderCell", "toneValue"}, -1, 1, true);
    contrast_.slider->setAction([this](ZQSlider*) { actionForContrastChanged(); });
    saturation_.slider->setAction([this](ZQSlider*) { actionForSaturationChanged(); });
    brightness_.slider->setAction([this](ZQSlider*) { actionForBrightnessChanged(); });
    tone_.slider->setAction([this](ZQSlider*) { actionForHueChanged(); });
    contrast_.caption->setText(QStringLiteral("#Contrast#"));
    saturation_.caption->setText(QStringLiteral("#Saturation#"));
    brightness_.caption->setText(QStringLiteral("#Brightness#"));
    tone_.caption->setText(QStringLiteral("#tone#"));

    // The duration row shows fixed texts; nothing reads or changes it.
    durtionLabel_ = makeLabel(this, QStringLiteral("durtionLabel"), QStringLiteral("Duration time"));
    durtionBgView_ = new ZQColorView(this);
    durtionBgView_->setObjectName(QStringLiteral("durtionBgView"));
    durtionBgView_->setBorderLineWith(1.0);
    durtionBgView_->setBorderColor(grey(101));
    durationInputLabel_ = makeLabel(durtionBgView_, QStringLiteral("durationInputLabel"), QStringLiteral("00:00:00.00"));
    durationInputLabel_->setAlignment(Qt::AlignCenter);

    imageBgView_ = new ZQNotMouseEventView(this);
    imageBgView_->setObjectName(QStringLiteral("imageBgView"));
    imageBgView_->setColor(panelColor());
    imageBgView_->hide();

    foot_ = makeFoot(new ZQNotMouseEventView(this), true);
    connect(foot_.reset, &QAbstractButton::clicked, this, [this] { actionForReset(); });
    connect(foot_.cancel, &QAbstractButton::clicked, this, [this] { actionForCancel(); });
    connect(foot_.sure, &QAbstractButton::clicked, this, [this] { actionForSure(); });
    resize(340, 640);
}

void ZQImageEditView::resizeEvent(QResizeEvent* event) {
    ZQBasicEditView::resizeEvent(event);
    layoutControls();
}

void ZQImageEditView::layoutControls() {
    const int w = width(), inner = std::max(0, w - 2 * kMargin);
    const int tabBottom = placeTabs(tabs_, w);
    int y = tabBottom + 24;
    rotateLabel_->setGeometry(kMargin, y, inner, 18);
    int x = kMargin;
    for (ZQHoverButton2* button : {rotateLeftBtn_, rotateRightBtn_, mirrorHBtn_, mirrorVBtn_}) {
        button->setGeometry(x, y + 22, 32, 32);
        x += 44;
    }
    y += 66;
    for (const SliderRow* row : {&contrast_, &saturation_, &brightness_, &tone_}) {
        placeSliderRow(*row, kMargin, y, inner);
        y += kSliderRowHeight;
    }
    durtionLabel_->setGeometry(kMargin, y + 6, 110, 24);
    durtionBgView_->setGeometry(kMargin + 116, y + 4, 120, 28);
    durationInputLabel_->setGeometry(0, 0, 120, 28);
    placeFoot(foot_, w, height());
    const int footTop = foot_.view->y();
    imageBgView_->setGeometry(1, tabBottom + 1, std::max(0, w - 2), std::max(0, footTop - tabBottom - 1));
    for (ZQMotionEditView* picker : {motionEditView_.data(), maskEditView_.data()})
        if (picker) picker->setGeometry(pickerFrame(w, tabBottom, footTop));
}

std::shared_ptr<ZQAVPhotoItem> ZQImageEditView::photo() const {
    return std::dynamic_pointer_cast<ZQAVPhotoItem>(baseItem_);
}

std::shared_ptr<ZQAVPhotoLayerItem> ZQImageEditView::layer() const {
    return std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(baseItem_);
}

void ZQImageEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    baseItem_ = item;
    if (photo()) {
        fillColourSliders();
    } else if (layer()) {
        ZQMotionEditView* picker = motionEditView();
        picker->show();
        imageBgView_->show();
        picker->raise();
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
        picker->setCheckBlcok([panel = QPointer<ZQImageEditView>(this)](const std::shared_ptr<ZQEditBasicEntity>& r) {
            if (panel) panel->chooseLayerMotion(r);
        });
        tabs_.first->setTitle(text("motion"));
        tabs_.second->setTitle(text("mask"));
    }
    luangrageChange();
    if (item) baseItemCopy_ = item->copy();
}

void ZQImageEditView::fillColourSliders() {
    const auto picture = photo();
    if (!picture) return;
    showField(contrast_, EditSliders::pictureContrast, picture->contrast());
    showField(brightness_, EditSliders::pictureBrightness, picture->brightness());
    showField(saturation_, EditSliders::pictureSaturation, picture->saturation());
    showField(tone_, EditSliders::pictureHue, picture->hue());
}

void ZQImageEditView::luangrageChange() {
    saturation_.caption->setText(text("saturation"));
    contrast_.caption->setText(text("contracst"));
    brightness_.caption->setText(text("brightness"));
    tone_.caption->setText(text("hue"));
    rotateLabel_->setText(text("rotate"));
    setFootTexts(foot_);
    if (!baseItem_) return;
    const bool mainPicture = bool(photo());
    tabs_.first->setTitle(text(mainPicture ? "image" : "motion"));
    tabs_.second->setTitle(text(mainPicture ? "motion" : "mask"));
}

// ---- Image tab

void ZQImageEditView::actionForRotateLeft() {
    if (const auto picture = photo()) picture->setRadians(picture->radians() + std::numbers::pi / 2);
}

void ZQImageEditView::actionForRotateRight() {
    if (const auto picture = photo()) picture->setRadians(picture->radians() - std::numbers::pi / 2);
}

void ZQImageEditView::actionHorizonFlip() {
    if (const auto picture = photo()) picture->setFlipHorizontal(!picture->flipHorizontal());
}

void ZQImageEditView::actionForVerticalFlip() {
    if (const auto picture = photo()) picture->setFlipVertical(!picture->flipVertical());
}

void ZQImageEditView::actionForContrastChanged() {
    if (const auto picture = photo())
        picture->setContrast(EditSliders::pictureContrast.fieldValue(sliderPosition(contrast_.slider)));
    showLabel(contrast_, EditSliders::pictureContrast);
}

void ZQImageEditView::actionForSaturationChanged() {
    if (const auto picture = photo())
        picture->setSaturation(EditSliders::pictureSaturation.fieldValue(sliderPosition(saturation_.slider)));
    showLabel(saturation_, EditSliders::pictureSaturation);
}

void ZQImageEditView::actionForBrightnessChanged() {
    if (const auto picture = photo())
        picture->setBrightness(EditSliders::pictureBrightness.fieldValue(sliderPosition(brightness_.slider)));
    showLabel(brightness_, EditSliders::pictureBrightness);
}

void ZQImageEditView::actionForHueChanged() {
    if (const auto picture = photo()) picture->setHue(EditSliders::pictureHue.fieldValue(sliderPosition(tone_.slider)));
    showLabel(tone_, EditSliders::pictureHue);
}

// ---- Tabs and pickers

ZQMotionEditView* ZQImageEditView::makePicker(const QString& name) {
    ZQMotionEditView* picker = ViewExtension::loadForNib<ZQMotionEditView>();
    picker->setObjectName(name);
    picker->setParent(this);
    picker->hide();
    return picker;
}

ZQMotionEditView* ZQImageEditView::motionEditView() {
    if (!motionEditView_) {
        motionEditView_ = makePicker(QStringLiteral("motionEditView"));
        layoutControls();
    }
    return motionEditView_;
}

ZQMotionEditView* ZQImageEditView::maskEditView() {
    if (!maskEditView_) {
        maskEditView_ = makePicker(QStringLiteral("maskEditView"));
        layoutControls();
    }
    return maskEditView_;
}

void ZQImageEditView::actionForImageEdit() {
    selectTab(tabs_.first, tabs_.second);
    if (photo()) {
        imageBgView_->hide();
        motionEditView()->hide();
    } else if (layer()) {
        ZQMotionEditView* picker = motionEditView();
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
        picker->show();
        picker->raise();
        maskEditView()->hide();
    }
}

void ZQImageEditView::actionForMotion() {
    selectTab(tabs_.second, tabs_.first);
    const QPointer<ZQImageEditView> panel(this);
    if (photo()) {
        ZQMotionEditView* picker = motionEditView();
        imageBgView_->show();
        imageBgView_->raise();
        picker->show();
        picker->raise();
        maskEditView()->hide();
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
        picker->setCheckBlcok([panel](const std::shared_ptr<ZQEditBasicEntity>& r) {
            if (panel) panel->chooseMainMotion(r);
        });
    } else if (layer()) {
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

void ZQImageEditView::chooseMainMotion(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto motion = std::dynamic_pointer_cast<ZQImageMotionEntity>(record);
    const auto picture = photo();
    if (!motion || !picture) return;
    picture->setAnimationType(motion->motionType());
    // The compositor places the picture by its motion at every frame: play the clip again to show it.
    if (const auto player = ZQAVBuilder::sharedInstance().player()) player->replay();
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
}

void ZQImageEditView::chooseLayerMotion(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto motion = std::dynamic_pointer_cast<ZQImageMotionEntity>(record);
    const auto picture = layer();
    if (!motion || !picture) return;
    picture->setAnimationType(motion->motionType());
    post(AppNotification::NotificationAddImageAnimation, baseItem_);
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
}

void ZQImageEditView::chooseMask(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto mask = std::dynamic_pointer_cast<ZQReMaskEntity>(record);
    const auto picture = layer();
    if (!mask || !picture) return;
    picture->setMaskImageName(mask->sourceName());
    post(AppNotification::NotificationAddImageMask, baseItem_);
}

// ---- Reset, Cancel, OK

void ZQImageEditView::resetValue() {
    if (const auto picture = photo()) {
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
        fillColourSliders();
    } else if (const auto picture = layer()) {
        const auto copy = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(baseItemCopy_);
        if (!copy) return;
        picture->setMaskImageName(copy->maskImageName());
        picture->setAnimationType(copy->animationType());
        picture->setFrame(copy->frame());
    }
}

void ZQImageEditView::actionForReset() {
    resetValue();
    post(AppNotification::NotificationEditReset, baseItem_);
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
}

void ZQImageEditView::actionForCancel() {
    resetValue();
    hide();
    // The end of the edit removes the panel (released later); the second post still needs the item.
    const std::shared_ptr<ZQAVBaseItem> item = baseItem_;
    post(AppNotification::KNotificationEndEdit, item);
    post(AppNotification::KNotificationEditReloadVideo, item);
}

void ZQImageEditView::actionForSure() {
    hide();
    post(AppNotification::KNotificationEndEdit, baseItem_);
}
