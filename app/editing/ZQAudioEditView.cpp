/*
 * Edits an audio clip's speed, volume and fades live: each slider writes into the clip at once,
 * and the panel keeps a copy of the item to go back to. setBaseItem stores the item, fills the
 * controls and takes that copy. Reset and Cancel both restore from it through clearValue, while OK
 * leaves the clip as the sliders made it. Volume and fade changes only mark the project changed,
 * whereas speed, Reset and Cancel post a request to reload the audio.
 */
#include "app/editing/ZQAudioEditView.h"

#include "app/editing/EditSliderMapping.h"
#include "app/project/ClipFades.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"

#include <QLabel>

using namespace EditPanelLook;

ZQAudioEditView::ZQAudioEditView(QWidget* parent) : ZQBasicEditView(parent) {
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { luangrageChange(); });
    // The controls must exist first, because luangrageChange writes into the labels and foot
    // buttons that loadUI creates.
    loadUI();
    luangrageChange();
}

void ZQAudioEditView::loadUI() {
    titleLabel_ = makeLabel(this, QStringLiteral("titleLabel"), QStringLiteral("audio"), 16);
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::WindowText, blueColor());
    titleLabel_->setPalette(palette);

    // The closing false makes these sliders report on release only, so one drag leads to one
    // change of the clip.
    speed_ = makeSliderRow(this, {"speedLabel", "speedSlider", "speedSliderCell", "speedValueLabel"}, 0.2, 5.0, false);
    volume_ = makeSliderRow(this, {"volumeLabel", "volumeSlider", "volumSlederCell", "volumValueLabel"}, 0, 2, false);
    fadeIn_ = makeSliderRow(this, {"fadeInLabel", "fadeInSlider", "fadeInSliderCell", "fadeInValueLabel"}, 0, 5, false);
    fadeOut_ =
        makeSliderRow(this, {"fadeOutLabel", "fadeOutSlider", "fadeOutSliderCell", "fadeOutValuLabel"}, 0, 5, false);
    // The starting values are set before the actions are attached, so none of them reaches a
    // handler.
    for (const SliderRow* row : {&speed_, &volume_, &fadeIn_, &fadeOut_}) row->slider->setDoubleValue(1.0);
    speed_.slider->setAction([this](ZQSlider*) { actionSpeedValuChange(); });
    volume_.slider->setAction([this](ZQSlider*) { actionForVolumeChanged(); });
    fadeIn_.slider->setAction([this](ZQSlider*) { actionForFadeInChanged(); });
    fadeOut_.slider->setAction([this](ZQSlider*) { actionForFadeOutChanged(); });
    speed_.caption->setText(QStringLiteral("#Speed#"));
    volume_.caption->setText(QStringLiteral("#Volume#"));
    fadeIn_.caption->setText(QStringLiteral("#Fade in#"));
    fadeOut_.caption->setText(QStringLiteral("#Fade out#"));

    foot_ = makeFoot(new ZQColorView(this), true);
    connect(foot_.reset, &QAbstractButton::clicked, this, [this] { actionForReset(); });
    connect(foot_.cancel, &QAbstractButton::clicked, this, [this] { actionForCancel(); });
    connect(foot_.sure, &QAbstractButton::clicked, this, [this] { actionForSure(); });
    // Never shorter than the title, four slider rows and the foot: a shorter area scrolls the panel.
    setMinimumHeight(kMinimumHeight);
    resize(340, 640);
}

void ZQAudioEditView::resizeEvent(QResizeEvent* event) {
    ZQBasicEditView::resizeEvent(event);
    layoutControls();
}

void ZQAudioEditView::layoutControls() {
    // A panel narrower than its two margins, 48 points together, gets an inner width of 0 instead
    // of a negative one.
    const int inner = std::max(0, width() - 2 * kMargin);
    titleLabel_->setGeometry(kMargin, kTabTop, inner, kTabHeight);
    // The rows start at 16 + 32 + 24 = 72 and follow at 122, 172 and 222.
    int y = kTabTop + kTabHeight + 24;
    for (const SliderRow* row : {&speed_, &volume_, &fadeIn_, &fadeOut_}) {
        placeSliderRow(*row, kMargin, y, inner);
        y += kSliderRowHeight;
    }
    placeFoot(foot_, width(), height());
}

std::shared_ptr<ZQAVAudioItem> ZQAudioEditView::clip() const {
    // Answers null for no item and for an item of another kind, which is why the callers test the
    // result before touching the clip.
    return std::dynamic_pointer_cast<ZQAVAudioItem>(baseItem_);
}

void ZQAudioEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    baseItem_ = item;
    fillControls();
    // The copy is the state Reset and Cancel return to, so it has to be taken before the user can
    // move a slider.
    if (item) baseItemCopy_ = item->copy();
}

void ZQAudioEditView::fillControls() {
    const auto audio = clip();
    if (!audio) return;
    showField(speed_, EditSliders::speed, audio->speed());
    showField(volume_, EditSliders::volume, audio->volume());
    // The fade sliders get their end from the clip's length before their values are set, so each
    // knob is placed on the range that belongs to this clip.
    const double length = audio->timeRange().duration.seconds();
    boundFadeSlider(fadeIn_, length);
    boundFadeSlider(fadeOut_, length);
    showField(fadeIn_, EditSliders::fade, audio->fadeIn());
    showField(fadeOut_, EditSliders::fade, audio->fadeOut());
}

void ZQAudioEditView::luangrageChange() {
    setFootTexts(foot_);
    titleLabel_->setText(text("audio"));
    speed_.caption->setText(text("speed"));
    volume_.caption->setText(text("volume"));
    fadeIn_.caption->setText(text("fade_in"));
    fadeOut_.caption->setText(text("fade_out"));
}

// The label is updated even when no audio clip is set. The duration is read only after
// updateSpeed, so the fades are fitted to the clip as it stands at the new speed, and fillControls
// then shows the fitted fades and the fade sliders' new ends.
void ZQAudioEditView::actionSpeedValuChange() {
    speed_.value->setText(EditSliders::speed.text(sliderPosition(speed_.slider)));
    const auto audio = clip();
    if (!audio) return;
    audio->updateSpeed(EditSliders::speed.fieldValue(sliderPosition(speed_.slider)));
    const auto fades =
        ClipFades::fitted(audio->timeRange().duration.seconds(), audio->fadeIn(), audio->fadeOut());
    // A setter runs only for a fade that the fitting altered.
    if (fades.in != audio->fadeIn()) audio->setFadeIn(fades.in);
    if (fades.out != audio->fadeOut()) audio->setFadeOut(fades.out);
    fillControls();
    post(AppNotification::KNotificationEditReloadAudio, baseItem_);
}

void ZQAudioEditView::actionForVolumeChanged() {
    if (const auto audio = clip()) audio->setVolume(EditSliders::volume.fieldValue(sliderPosition(volume_.slider)));
    volume_.value->setText(EditSliders::volume.text(sliderPosition(volume_.slider)));
    markProjectChanged();
}

void ZQAudioEditView::actionForFadeInChanged() {
    const auto audio = clip();
    if (!audio) return;
    // Only the fade being moved gives way; the other one is passed in as it stands. fittedFade
    // also updates the knob and label, so no separate refresh is needed here.
    audio->setFadeIn(fittedFade(fadeIn_, audio->timeRange().duration.seconds(), audio->fadeOut()));
    markProjectChanged();
}

void ZQAudioEditView::actionForFadeOutChanged() {
    const auto audio = clip();
    if (!audio) return;
    audio->setFadeOut(fittedFade(fadeOut_, audio->timeRange().duration.seconds(), audio->fadeIn()));
    markProjectChanged();
}

// Both the clip and its copy must be audio items, otherwise nothing is restored. Speed goes back
// first, and the copied fades are set as they were, without fitting. The closing fillControls
// reads everything back from the clip, including the fade sliders' ends.
void ZQAudioEditView::clearValue() {
    const auto audio = clip();
    const auto copy = std::dynamic_pointer_cast<ZQAVAudioItem>(baseItemCopy_);
    if (!audio || !copy) return;
    audio->updateSpeed(copy->speed());
    audio->setVolume(copy->volume());
    audio->setFadeIn(copy->fadeIn());
    audio->setFadeOut(copy->fadeOut());
    fillControls();
}

// Returns to the values the clip had when it was handed to setBaseItem, not to fixed defaults, and
// leaves the panel open.
void ZQAudioEditView::actionForReset() {
    clearValue();
    post(AppNotification::KNotificationEditReloadAudio, baseItem_);
}

void ZQAudioEditView::actionForCancel() {
    hide();
    clearValue();
    // The local pointer keeps the item alive and makes both notifications carry the same one, even
    // if a receiver of the first gives the panel another item.
    const std::shared_ptr<ZQAVBaseItem> item = baseItem_;
    post(AppNotification::KNotificationEditReloadAudio, item);
    post(AppNotification::KNotificationEndEdit, item);
}

// There is nothing left to write, since the slider actions have already changed the clip; this
// only hides the panel and announces the end of editing.
void ZQAudioEditView::actionForSure() {
    hide();
    post(AppNotification::KNotificationEndEdit, baseItem_);
}
