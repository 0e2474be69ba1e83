#include "app/editing/ZQVideoEditView.h"

#include "app/controls/ZQEnabledButton.h"
#include "app/editing/EditSliderMapping.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"

#include <QLabel>

#include <numbers>

using namespace EditPanelLook;

ZQVideoEditView::ZQVideoEditView(QWidget* parent) : ZQBasicEditView(parent) {
    setUI();
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { luangrageChange(); });
}

void ZQVideoEditView::setUI() {
    tabs_ = makeTabs(this, QStringLiteral("videoEditBtn"), QStringLiteral("audioEditBtn"), QStringLiteral("#video#"),
                     QStringLiteral("#audio#"));
    connect(tabs_.first, &QAbstractButton::clicked, this, [this] { actionForVideoEdit(); });
    connect(tabs_.second, &QAbstractButton::clicked, this, [this] { actionForAudioEdit(); });

    speed_ = makeSliderRow(this, {"speedLabel", "speedSliderProgress", "speedSliderCell", "speedValueLabel"}, 0.2, 5.0,
                           false);
    rotateLabel_ = makeLabel(this, QStringLiteral("rotateLabel"));
    auto makeImageButton = [this](const char* name, const char* image) {
        auto* button = new ZQHoverButton2(this);
        button->setObjectName(QString::fromLatin1(name));
        styleImageButton(button, QString::fromLatin1(image));
        return button;
    };
    rotateLeftBtn_ = makeImageButton("rotateLeftBtn", "editRotateLeft");
    rotateRightBtn_ = makeImageButton("rotateRightBtn", "editRotateRight");
    mirroHBtn_ = makeImageButton("mirroHBtn", "editMirrorH");
    mirrorVBtn_ = makeImageButton("mirrorVBtn", "editMirrorV");
    connect(rotateLeftBtn_, &QAbstractButton::clicked, this, [this] { actionForRotateLeft(); });
    connect(rotateRightBtn_, &QAbstractButton::clicked, this, [this] { actionForRotateRight(); });
    connect(mirroHBtn_, &QAbstractButton::clicked, this, [this] { actionHorizonFlip(); });
    connect(mirrorVBtn_, &QAbstractButton::clicked, this, [this] { actionForVerticalFlip(); });
    contrast_ = makeSliderRow(this, {"contrastLabel", "contrastSlider", "contrastSliderCell", "contrastValu"}, 0, 100,
                              true);
    saturation_ = makeSliderRow(
        this, {"saturationLabel", "saturationSlider", "saturationSliderCell", "saturationValue"}, 0, 100, true);
    brightness_ = makeSliderRow(this, {"brightnessLabel", "brightnessSlider", "brightSliderCell", "brightValue"},
                                -100, 100, true);
    hue_ = makeSliderRow(this, {"hueLabel", "hueSlider", "hueSliderCell", "hueValue"}, -100, 100, true);

    audioEditView_ = new ZQNotMouseEventView(this);
    audioEditView_->setObjectName(QStringLiteral("audioEditView"));
    audioEditView_->setColor(panelColor());
    volume_ = makeSliderRow(audioEditView_, {"volumeLabel", "volumeSlider", "volumeSliderCell", "volumValueLabel"},
                            0, 2, false);
    fadeIn_ = makeSliderRow(audioEditView_,
                            {"fadeInLabel", "fadeInSlider", "fadeInSliderCell", "fadeInValueLabel"}, 0, 5, false);
    fadeOut_ = makeSliderRow(audioEditView_,
                             {"fadeOutLabel", "fadeOutSlider", "fadeOutSliderCell", "fadeOutValueLabel"}, 0, 5, false);
    audioEditView_->hide();

    speed_.slider->setAction([this](ZQSlider*) { speedValueChange(); });
    contrast_.slider->setAction([this](ZQSlider*) { actionForContrastChanged(); });
    saturation_.slider->setAction([this](ZQSlider*) { actionForSaturationChanged(); });
    brightness_.slider->setAction([this](ZQSlider*) { actionForBrightnessChanged(); });
    hue_.slider->setAction([this](ZQSlider*) { actionForHueChanged(); });
    volume_.slider->setAction([this](ZQSlider*) { actionForVolumeChanged(); });
    fadeIn_.slider->setAction([this](ZQSlider*) { actionForFadeInChanged(); });
    fadeOut_.slider->setAction([this](ZQSlider*) { actionForFadeOutChanged(); });

    foot_ = makeFoot(new ZQColorView(this), true);
    connect(foot_.reset, &QAbstractButton::clicked, this, [this] { actionForReset(); });
    connect(foot_.cancel, &QAbstractButton::clicked, this, [this] { actionForCancel(); });
    connect(foot_.sure, &QAbstractButton::clicked, this, [this] { actionForOK(); });

    speed_.caption->setText(QStringLiteral("#Speed#"));
    contrast_.caption->setText(QStringLiteral("#Contrast#"));
    saturation_.caption->setText(QStringLiteral("#sturation#"));
    brightness_.caption->setText(QStringLiteral("#Brightness#"));
    hue_.caption->setText(QStringLiteral("#hue#"));
    volume_.caption->setText(QStringLiteral("#volume#"));
    fadeIn_.caption->setText(QStringLiteral("#Fade in#"));
    fadeOut_.caption->setText(QStringLiteral("fade out"));
    resize(340, 640);
    luangrageChange();
}

void ZQVideoEditView::resizeEvent(QResizeEvent* event) {
    ZQBasicEditView::resizeEvent(event);
    layoutControls();
}

void ZQVideoEditView::layoutControls() {
    const int w = width(), inner = std::max(0, w - 2 * kMargin);
    const int tabBottom = placeTabs(tabs_, w);
    int y = tabBottom + 24;
    placeSliderRow(speed_, kMargin, y, inner);
    y += kSliderRowHeight;
    rotateLabel_->setGeometry(kMargin, y, inner, 18);
    int x = kMargin;
    for (ZQHoverButton2* button : {rotateLeftBtn_, rotateRightBtn_, mirroHBtn_, mirrorVBtn_}) {
        button->setGeometry(x, y + 22, 32, 32);
        x += 44;
    }
    y += 66;
    for (const SliderRow* row : {&contrast_, &saturation_, &brightness_, &hue_}) {
        placeSliderRow(*row, kMargin, y, inner);
        y += kSliderRowHeight;
    }
    placeFoot(foot_, w, height());
    const int footTop = foot_.view->y();
    audioEditView_->setGeometry(1, tabBottom + 1, std::max(0, w - 2), std::max(0, footTop - tabBottom - 1));
    int ay = 23;
    for (const SliderRow* row : {&volume_, &fadeIn_, &fadeOut_}) {
        placeSliderRow(*row, kMargin - 1, ay, inner);
        ay += kSliderRowHeight;
    }
    if (maskEditView_) maskEditView_->setGeometry(pickerFrame(w, tabBottom, footTop));
}

std::shared_ptr<ZQAVVideoItem> ZQVideoEditView::clip() const {
    return std::dynamic_pointer_cast<ZQAVVideoItem>(baseItem_);
}

std::shared_ptr<ZQAVVideoStackItem> ZQVideoEditView::pipClip() const {
    return std::dynamic_pointer_cast<ZQAVVideoStackItem>(baseItem_);
}

void ZQVideoEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    baseItem_ = item;
    if (const auto video = clip()) {
        tabs_.first->setTitle(text("video"));
        tabs_.second->setTitle(text("audio"));
        speed_.value->setText(EditSliders::speed.text(float(video->speed())));
        baseItemCopy_ = video->copy();
        fillSpeedSlider();
        fillColourSliders();
        if (video->isSeparatedAudio()) {
            // The sound lives on an audio track now: the audio tab looks inactive and cannot be chosen.
            audioTabLocked_ = true;
            lockTab(tabs_.second);
        }
        fillSoundSliders();
    } else if (const auto pip = pipClip()) {
        speed_.value->setText(EditSliders::speed.text(float(pip->speed())));
        fillSoundSliders();
        baseItemCopy_ = pip->copy();
        selectTab(tabs_.first, tabs_.second);
        audioEditView_->show();
        audioEditView_->raise();
        tabs_.first->setTitle(text("audio"));
        tabs_.second->setTitle(text("mask"));
    }
}

void ZQVideoEditView::fillSpeedSlider() {
    if (const auto video = clip()) showField(speed_, EditSliders::speed, video->speed());
}

void ZQVideoEditView::fillColourSliders() {
    const auto video = clip();
    if (!video) return;
    showField(contrast_, EditSliders::videoContrast, video->contrast());
    showField(saturation_, EditSliders::videoSaturation, video->saturation());
    showField(brightness_, EditSliders::videoBrightness, video->brightness());
    showField(hue_, EditSliders::videoHue, video->hue());
}

void ZQVideoEditView::fillSoundSliders() {
    double volume = 1.0, fadeIn = 0.0, fadeOut = 0.0;
    if (const auto video = clip()) {
        volume = video->volume(), fadeIn = video->fadeIn(), fadeOut = video->fadeOut();
    } else if (const auto pip = pipClip()) {
        volume = pip->volume(), fadeIn = pip->fadeIn(), fadeOut = pip->fadeOut();
    } else {
        return;
    }
    volume_.slider->setDoubleValue(EditSliders::volume.position(volume));
    fadeIn_.slider->setDoubleValue(EditSliders::fade.position(fadeIn));
    fadeOut_.slider->setDoubleValue(EditSliders::fade.position(fadeOut));
    showLabel(fadeIn_, EditSliders::fade);
    showLabel(fadeOut_, EditSliders::fade);
    showLabel(volume_, EditSliders::volume);
}

void ZQVideoEditView::luangrageChange() {
    speed_.caption->setText(text("speed"));
    saturation_.caption->setText(text("saturation"));
    contrast_.caption->setText(text("contracst"));
    brightness_.caption->setText(text("brightness"));
    hue_.caption->setText(text("hue"));
    rotateLabel_->setText(text("rotate"));
    setFootTexts(foot_);
    volume_.caption->setText(text("volume"));
    fadeIn_.caption->setText(text("fade_in"));
    fadeOut_.caption->setText(text("fade_out"));
    if (!baseItem_) return;
    const bool mainClip = bool(clip());
    tabs_.first->setTitle(text(mainClip ? "video" : "audio"));
    tabs_.second->setTitle(text(mainClip ? "audio" : "mask"));
}

// ---- Video tab

void ZQVideoEditView::speedValueChange() {
    showLabel(speed_, EditSliders::speed);
    // A picture-in-picture clip keeps its speed: only the label follows the slider.
    const auto video = clip();
    if (!video) return;
    video->updateSpeed(EditSliders::speed.fieldValue(sliderPosition(speed_.slider)));
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
}

void ZQVideoEditView::actionForRotateLeft() {
    if (const auto video = clip()) video->setRadians(video->radians() + std::numbers::pi / 2);
}

void ZQVideoEditView::actionForRotateRight() {
    if (const auto video = clip()) video->setRadians(video->radians() - std::numbers::pi / 2);
}

void ZQVideoEditView::actionHorizonFlip() {
    if (const auto video = clip()) video->setFlipHorizontal(!video->flipHorizontal());
}

void ZQVideoEditView::actionForVerticalFlip() {
    if (const auto video = clip()) video->setFlipVertical(!video->flipVertical());
}

void ZQVideoEditView::actionForContrastChanged() {
    if (const auto video = clip())
        video->setContrast(EditSliders::videoContrast.fieldValue(sliderPosition(contrast_.slider)));
    showLabel(contrast_, EditSliders::videoContrast);
}

void ZQVideoEditView::actionForSaturationChanged() {
    if (const auto video = clip())
        video->setSaturation(EditSliders::videoSaturation.fieldValue(sliderPosition(saturation_.slider)));
    showLabel(saturation_, EditSliders::videoSaturation);
}

void ZQVideoEditView::actionForBrightnessChanged() {
    if (const auto video = clip())
        video->setBrightness(EditSliders::videoBrightness.fieldValue(sliderPosition(brightness_.slider)));
    showLabel(brightness_, EditSliders::videoBrightness);
}

void ZQVideoEditView::actionForHueChanged() {
    if (const auto video = clip()) video->setHue(EditSliders::videoHue.fieldValue(sliderPosition(hue_.slider)));
    showLabel(hue_, EditSliders::videoHue);
}

// ---- Audio tab

void ZQVideoEditView::actionForVolumeChanged() {
    const double volume = EditSliders::volume.fieldValue(sliderPosition(volume_.slider));
    if (const auto video = clip()) video->setVolume(volume);
    if (const auto pip = pipClip()) pip->setVolume(volume);
    showLabel(volume_, EditSliders::volume);
}

void ZQVideoEditView::actionForFadeInChanged() {
    const double seconds = EditSliders::fade.fieldValue(sliderPosition(fadeIn_.slider));
    if (const auto video = clip()) video->setFadeIn(seconds);
    if (const auto pip = pipClip()) pip->setFadeIn(seconds);
    showLabel(fadeIn_, EditSliders::fade);
}

void ZQVideoEditView::actionForFadeOutChanged() {
    const double seconds = EditSliders::fade.fieldValue(sliderPosition(fadeOut_.slider));
    if (const auto video = clip()) video->setFadeOut(seconds);
    if (const auto pip = pipClip()) pip->setFadeOut(seconds);
    showLabel(fadeOut_, EditSliders::fade);
}

// ---- Tabs and the mask picker

void ZQVideoEditView::actionForVideoEdit() {
    tabs_.first->setEnabled(false);
    tabs_.first->setIsHoverStateLock(true);
    if (!audioTabLocked_) selectTab(tabs_.first, tabs_.second);
    if (pipClip()) {
        maskEditView()->hide();
        audioEditView_->show();
    } else if (clip()) {
        audioEditView_->hide();
    }
}

void ZQVideoEditView::actionForAudioEdit() {
    if (audioTabLocked_) return;
    selectTab(tabs_.second, tabs_.first);
    if (pipClip()) {
        ZQMotionEditView* picker = maskEditView();
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMaskArray()));
        // The picker covers the audio area: hide what would show around its cells.
        audioEditView_->hide();
        picker->show();
        picker->raise();
        picker->setCheckBlcok([panel = QPointer<ZQVideoEditView>(this)](const std::shared_ptr<ZQEditBasicEntity>& r) {
            if (panel) panel->chooseMask(r);
        });
    } else if (clip()) {
        audioEditView_->show();
        audioEditView_->raise();
    }
}

ZQMotionEditView* ZQVideoEditView::maskEditView() {
    if (!maskEditView_) {
        maskEditView_ = ViewExtension::loadForNib<ZQMotionEditView>();
        maskEditView_->setObjectName(QStringLiteral("maskEditView"));
        maskEditView_->setParent(this);
        maskEditView_->hide();
        layoutControls();
    }
    return maskEditView_;
}

void ZQVideoEditView::chooseMask(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto mask = std::dynamic_pointer_cast<ZQReMaskEntity>(record);
    const auto pip = pipClip();
    if (!mask || !pip) return;
    pip->setMaskImageName(mask->sourceName());
    post(AppNotification::NotificationAddImageMask, baseItem_);
}

// ---- Reset, Cancel, OK

void ZQVideoEditView::resetValue() {
    if (const auto pip = pipClip()) {
        const auto copy = std::dynamic_pointer_cast<ZQAVVideoStackItem>(baseItemCopy_);
        if (!copy) return;
        pip->setVolume(copy->volume());
        pip->setFadeIn(copy->fadeIn());
        pip->setFadeOut(copy->fadeOut());
        pip->setFrame(copy->frame());
        pip->setMaskImageName(copy->maskImageName());
        fillSoundSliders();
    } else if (const auto video = clip()) {
        const auto copy = std::dynamic_pointer_cast<ZQAVVideoItem>(baseItemCopy_);
        if (!copy) return;
        video->updateSpeed(copy->speed());
        video->setRadians(copy->radians());
        video->setFlipHorizontal(copy->flipHorizontal());
        video->setFlipVertical(copy->flipVertical());
        video->setSaturation(copy->saturation());
        video->setBrightness(copy->brightness());
        video->setContrast(copy->contrast());
        video->setHue(copy->hue());
        video->setVolume(copy->volume());
        video->setFadeIn(copy->fadeIn());
        video->setFadeOut(copy->fadeOut());
        fillSpeedSlider();
        fillColourSliders();
        fillSoundSliders();
    }
}

void ZQVideoEditView::actionForReset() {
    resetValue();
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
    post(AppNotification::NotificationEditReset, baseItem_);
}

void ZQVideoEditView::actionForCancel() {
    hide();
    resetValue();
    // The end of the edit removes the panel: keep the item for the posts.
    const std::shared_ptr<ZQAVBaseItem> item = baseItem_;
    post(AppNotification::KNotificationEditReloadVideo, item);
    post(AppNotification::KNotificationEndEdit, item);
}

void ZQVideoEditView::actionForOK() {
    hide();
    post(AppNotification::KNotificationEndEdit, baseItem_);
}
