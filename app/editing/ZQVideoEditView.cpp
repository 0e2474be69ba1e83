/*
 * Edits a video clip's speed, picture and sound, or the sound and mask of a picture-in-picture
 * clip, directly in the timeline item. setBaseItem stores the item, copies it and fills the
 * sliders; each slider action then writes its value to the item, and resetValue brings the copied
 * fields back for Reset and Cancel. clip() and pipClip() select the branch and the meaning of the
 * tabs. Speed and fades are tied together through the clip's length: after a speed change the
 * fades are fitted again and their sliders get new bounds.
 */
#include "app/editing/ZQVideoEditView.h"

#include "app/controls/ZQEnabledButton.h"
#include "app/editing/EditSliderMapping.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ClipFades.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"

#include <QLabel>


using namespace EditPanelLook;

ZQVideoEditView::ZQVideoEditView(QWidget* parent) : TabbedClipEditView(parent) {
    setUI();
}

// Creates the controls and connects them; no item is known yet, so the ranges given here are
// starting values and setBaseItem supplies the contents.
void ZQVideoEditView::setUI() {
    tabs_ = makeTabs(this, QStringLiteral("videoEditBtn"), QStringLiteral("audioEditBtn"), QStringLiteral("#video#"),
                     QStringLiteral("#audio#"));
    connect(tabs_.first, &QAbstractButton::clicked, this, [this] { actionForVideoEdit(); });
    connect(tabs_.second, &QAbstractButton::clicked, this, [this] { actionForAudioEdit(); });

    speed_ = makeSliderRow(this, {"speedLabel", "speedSliderProgress", "speedSliderCell", "speedValueLabel"}, 0.2, 5.0,
                           false);
    // The callback is asked at the time of use, so these controls follow the current item. It
    // gives null for a picture-in-picture clip, whose picture rows stay covered by the audio area.
    picture_ = std::make_unique<PictureAdjustControls>(
        this,
        PictureAdjustControls::Names{
            "mirroHBtn",
            {"contrastLabel", "contrastSlider", "contrastSliderCell", "contrastValu"},
            {"saturationLabel", "saturationSlider", "saturationSliderCell", "saturationValue"},
            {"brightnessLabel", "brightnessSlider", "brightSliderCell", "brightValue"},
            {"hueLabel", "hueSlider", "hueSliderCell", "hueValue"}},
        PictureAdjustControls::Mappings{EditSliders::videoContrast, EditSliders::videoSaturation,
                                        EditSliders::videoBrightness, EditSliders::videoHue},
        [this]() -> std::shared_ptr<ZQAVMainItem> { return clip(); });

    // The three sound rows are children of this area, so showing or hiding it switches them
    // together. Made after the speed and picture rows, it stacks above them.
    audioEditView_ = new ZQNotMouseEventView(this);
    audioEditView_->setObjectName(QStringLiteral("audioEditView"));
    audioEditView_->setColor(panelColor());
    volume_ = makeSliderRow(audioEditView_, {"volumeLabel", "volumeSlider", "volumeSliderCell", "volumValueLabel"},
                            0, 2, false);
    // Five seconds is the widest fade range; fillSoundSliders passes both fade sliders to
    // boundFadeSlider with the clip's length.
    fadeIn_ = makeSliderRow(audioEditView_,
                            {"fadeInLabel", "fadeInSlider", "fadeInSliderCell", "fadeInValueLabel"}, 0, 5, false);
    fadeOut_ = makeSliderRow(audioEditView_,
                             {"fadeOutLabel", "fadeOutSlider", "fadeOutSliderCell", "fadeOutValueLabel"}, 0, 5, false);
    audioEditView_->hide();

    speed_.slider->setAction([this](ZQSlider*) { speedValueChange(); });
    volume_.slider->setAction([this](ZQSlider*) { actionForVolumeChanged(); });
    fadeIn_.slider->setAction([this](ZQSlider*) { actionForFadeInChanged(); });
    fadeOut_.slider->setAction([this](ZQSlider*) { actionForFadeOutChanged(); });

    foot_ = makeFoot(new ZQColorView(this), true);
    connect(foot_.reset, &QAbstractButton::clicked, this, [this] { actionForReset(); });
    connect(foot_.cancel, &QAbstractButton::clicked, this, [this] { actionForCancel(); });
    connect(foot_.sure, &QAbstractButton::clicked, this, [this] { actionForOK(); });

    speed_.caption->setText(QStringLiteral("#Speed#"));
    picture_->contrast().caption->setText(QStringLiteral("#Contrast#"));
    picture_->saturation().caption->setText(QStringLiteral("#sturation#"));
    picture_->brightness().caption->setText(QStringLiteral("#Brightness#"));
    picture_->hue().caption->setText(QStringLiteral("#hue#"));
    volume_.caption->setText(QStringLiteral("#volume#"));
    fadeIn_.caption->setText(QStringLiteral("#Fade in#"));
    fadeOut_.caption->setText(QStringLiteral("fade out"));
    // Never shorter than the tabs, speed, rotation, the four colour rows and the foot: a shorter area scrolls the panel.
    setMinimumHeight(kMinimumHeight);
    resize(340, 640);
    // Puts the translated captions in place of those set above. There is no item yet, so it
    // returns before it reaches the tab titles.
    luangrageChange();
}

// The speed row and the picture rows lie on the panel itself, and the audio area covers them from
// the tabs to the foot.
void ZQVideoEditView::layoutControls() {
    const int w = width(), inner = std::max(0, w - 2 * kMargin);
    const int tabBottom = placeTabs(tabs_, w);
    int y = tabBottom + 24;
    placeSliderRow(speed_, kMargin, y, inner);
    y += kSliderRowHeight;
    picture_->place(kMargin, y, inner);
    placeFoot(foot_, w, height());
    const int footTop = foot_.view->y();
    audioEditView_->setGeometry(1, tabBottom + 1, std::max(0, w - 2), std::max(0, footTop - tabBottom - 1));
    // Rows in the audio area use its own coordinates, and the area starts at x 1 and tabBottom +
    // 1. Hence 23 instead of 24 and kMargin - 1 instead of kMargin: the sound rows line up exactly
    // with the rows of the video tab.
    int ay = 23;
    for (const SliderRow* row : {&volume_, &fadeIn_, &fadeOut_}) {
        placeSliderRow(*row, kMargin - 1, ay, inner);
        ay += kSliderRowHeight;
    }
    // Tests the field, because the accessor would create the picker here.
    if (maskEditView_) maskEditView_->setGeometry(pickerFrame(w, tabBottom, footTop));
}

// Null for a picture-in-picture clip or without an item; the branches of this class rely on that.
std::shared_ptr<ZQAVVideoItem> ZQVideoEditView::clip() const {
    return itemAs<ZQAVVideoItem>();
}

std::shared_ptr<ZQAVVideoStackItem> ZQVideoEditView::pipClip() const {
    return itemAs<ZQAVVideoStackItem>();
}

// The item is stored before clip() and pipClip() are asked. An item of neither kind, or null,
// leaves the controls and the earlier copy as they are.
void ZQVideoEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    baseItem_ = item;
    if (const auto video = clip()) {
        tabs_.first->setTitle(text("video"));
        tabs_.second->setTitle(text("audio"));
        speed_.value->setText(EditSliders::speed.text(float(video->speed())));
        // Copied before the sliders are filled, so the copy holds what the clip had when the panel
        // opened.
        baseItemCopy_ = video->copy();
        fillSpeedSlider();
        picture_->fill();
        if (video->isSeparatedAudio()) {
            // The sound lives on an audio track now: the audio tab looks inactive and cannot be chosen.
            audioTabLocked_ = true;
            // The look alone does not block the tab: actionForAudioEdit returns early on
            // audioTabLocked_, and actionForVideoEdit skips selectTab so that the locked look is
            // not overwritten.
            lockTab(tabs_.second);
        }
        fillSoundSliders();
    } else if (const auto pip = pipClip()) {
        // Speed is shown as text only, as it cannot be changed for this kind of clip. The panel
        // opens on the sound rows, with the audio area raised over the picture controls.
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

// Reads the values from the item first and then moves the sliders. The fade sliders are bounded
// before they are positioned, because a position has to be set within the range that applies to
// this clip. The labels come last.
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
    boundFadeSlider(fadeIn_, clipSeconds());
    boundFadeSlider(fadeOut_, clipSeconds());
    fadeIn_.slider->setDoubleValue(EditSliders::fade.position(fadeIn));
    fadeOut_.slider->setDoubleValue(EditSliders::fade.position(fadeOut));
    showLabel(fadeIn_, EditSliders::fade);
    showLabel(fadeOut_, EditSliders::fade);
    showLabel(volume_, EditSliders::volume);
}

// Captions can be set at any time; the tab titles need the item's kind and are skipped while there
// is none.
void ZQVideoEditView::luangrageChange() {
    speed_.caption->setText(text("speed"));
    picture_->setTexts();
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
    // The order matters: the speed is written first, then the fades are fitted to the length the
    // clip has now, and only then are the sound sliders refilled, with bounds and values that
    // match. The reload is posted once the item is consistent.
    video->updateSpeed(EditSliders::speed.fieldValue(sliderPosition(speed_.slider)));
    fitFadesToClip();
    fillSoundSliders();
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
}

// ---- Audio tab

void ZQVideoEditView::actionForVolumeChanged() {
    // The slider's position is not the stored value; the mapping converts it, just as position()
    // does the reverse in fillSoundSliders.
    const double volume = EditSliders::volume.fieldValue(sliderPosition(volume_.slider));
    if (const auto video = clip()) video->setVolume(volume);
    if (const auto pip = pipClip()) pip->setVolume(volume);
    showLabel(volume_, EditSliders::volume);
    markProjectChanged();
}

// Reads the item's current time range on each call, so a value kept from before a speed change
// would be out of date. Without an item the length is 0.
double ZQVideoEditView::clipSeconds() const {
    return baseItem_ ? baseItem_->timeRange().duration.seconds() : 0.0;
}

// Fade in and fade out share one clip, so the opposite fade is read first and handed to fittedFade
// with the clip's length. What that returns is stored, not the raw slider value.
void ZQVideoEditView::actionForFadeInChanged() {
    const auto video = clip();
    const auto pip = pipClip();
    const double other = video ? video->fadeOut() : pip ? pip->fadeOut() : 0.0;
    const double seconds = fittedFade(fadeIn_, clipSeconds(), other);
    if (video) video->setFadeIn(seconds);
    if (pip) pip->setFadeIn(seconds);
    markProjectChanged();
}

// Mirrors actionForFadeInChanged, with the fade in as the other side.
void ZQVideoEditView::actionForFadeOutChanged() {
    const auto video = clip();
    const auto pip = pipClip();
    const double other = video ? video->fadeIn() : pip ? pip->fadeIn() : 0.0;
    const double seconds = fittedFade(fadeOut_, clipSeconds(), other);
    if (video) video->setFadeOut(seconds);
    if (pip) pip->setFadeOut(seconds);
    markProjectChanged();
}

// Called after a speed change, when fades that suited the old length may not suit the new one.
// Each setter runs only if its value really changes.
void ZQVideoEditView::fitFadesToClip() {
    const auto video = clip();
    if (!video) return;
    const auto fades = ClipFades::fitted(clipSeconds(), video->fadeIn(), video->fadeOut());
    if (fades.in != video->fadeIn()) video->setFadeIn(fades.in);
    if (fades.out != video->fadeOut()) video->setFadeOut(fades.out);
}

// ---- Tabs and the mask picker

void ZQVideoEditView::actionForVideoEdit() {
    // Done outside selectTab so that the first tab is marked as chosen even while the audio tab is
    // locked and selectTab is skipped.
    tabs_.first->setEnabled(false);
    tabs_.first->setIsHoverStateLock(true);
    if (!audioTabLocked_) selectTab(tabs_.first, tabs_.second);
    if (pipClip()) {
        // For a picture-in-picture clip the first tab means sound: the mask picker goes away and
        // the rows hidden by actionForAudioEdit come back. The audio area itself stays visible
        // throughout.
        maskEditView()->hide();
        showSoundRows(true);
    } else if (clip()) {
        audioEditView_->hide();
    }
}

// Shows the second tab, which is sound for a main-track clip and masks for a picture-in-picture
// clip.
void ZQVideoEditView::actionForAudioEdit() {
    if (audioTabLocked_) return;
    selectTab(tabs_.second, tabs_.first);
    if (pipClip()) {
        ZQMotionEditView* picker = maskEditView();
        picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMaskArray()));
        // The picker lies over the audio area, which stays as its backdrop without its rows.
        showSoundRows(false);
        picker->show();
        picker->raise();
        // Set anew on each opening, replacing the earlier block, and holding the panel weakly in
        // case the block outlives it.
        picker->setCheckBlcok([panel = QPointer<ZQVideoEditView>(this)](const std::shared_ptr<ZQEditBasicEntity>& r) {
            if (panel) panel->chooseMask(r);
        });
    } else if (clip()) {
        audioEditView_->show();
        audioEditView_->raise();
    }
}

// Switches caption, slider and value of the three rows one by one, because the area behind them
// has to stay visible as the backdrop of the picker.
void ZQVideoEditView::showSoundRows(bool shown) {
    for (const SliderRow* row : {&volume_, &fadeIn_, &fadeOut_})
        for (QWidget* part : {static_cast<QWidget*>(row->caption), static_cast<QWidget*>(row->slider),
                              static_cast<QWidget*>(row->value)})
            part->setVisible(shown);
}

ZQMotionEditView* ZQVideoEditView::maskEditView() {
    return lazyPicker(maskEditView_, QStringLiteral("maskEditView"));
}

// Ignores a record that is not a mask and an item that is not a picture-in-picture clip. The name
// is stored before the post, so listeners find it in the item.
void ZQVideoEditView::chooseMask(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto mask = std::dynamic_pointer_cast<ZQReMaskEntity>(record);
    const auto pip = pipClip();
    if (!mask || !pip) return;
    pip->setMaskImageName(mask->sourceName());
    markProjectChanged();
    post(AppNotification::NotificationAddImageMask, baseItem_);
}

// ---- Reset, Cancel, OK

void ZQVideoEditView::resetValue() {
    if (const auto pip = pipClip()) {
        // A missing copy, or one of another kind, ends the reset before any field is written.
        const auto copy = std::dynamic_pointer_cast<ZQAVVideoStackItem>(baseItemCopy_);
        if (!copy) return;
        pip->setVolume(copy->volume());
        pip->setFadeIn(copy->fadeIn());
        pip->setFadeOut(copy->fadeOut());
        // The frame has no control in this panel but goes back too, so a move made elsewhere since
        // opening is undone. The speed is left out, as the panel does not change it for this kind
        // of clip.
        pip->setFrame(copy->frame());
        pip->setMaskImageName(copy->maskImageName());
        fillSoundSliders();
    } else if (const auto video = clip()) {
        const auto copy = std::dynamic_pointer_cast<ZQAVVideoItem>(baseItemCopy_);
        if (!copy) return;
        // The speed has to be back before fillSoundSliders runs at the end, since that bounds the
        // fade sliders by the clip's current length.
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
        // The setters above do not move the sliders, so all three groups are filled again from the
        // restored clip.
        fillSpeedSlider();
        picture_->fill();
        fillSoundSliders();
    }
}

// Leaves the panel open and keeps the copy, so a later Reset or Cancel returns to the same state.
void ZQVideoEditView::actionForReset() {
    resetValue();
    post(AppNotification::KNotificationEditReloadVideo, baseItem_);
    post(AppNotification::NotificationEditReset, baseItem_);
}

// The clip is restored before either post, so the reload already works with the old values; the
// end of the edit is announced last.
void ZQVideoEditView::actionForCancel() {
    hide();
    resetValue();
    // The end of the edit removes the panel: keep the item for the posts.
    const std::shared_ptr<ZQAVBaseItem> item = baseItem_;
    post(AppNotification::KNotificationEditReloadVideo, item);
    post(AppNotification::KNotificationEndEdit, item);
}

// The slider and mask actions have already written to the item, so there is nothing to apply. The
// copy is simply not used.
void ZQVideoEditView::actionForOK() {
    hide();
    post(AppNotification::KNotificationEndEdit, baseItem_);
}
