// ZQVideoEditView — the edit panel of a video clip: a main-track clip (ZQAVVideoItem: a video tab with
// speed, rotation, flips and the four colour sliders, and an audio tab with volume and fades) or a
// picture-in-picture clip (ZQAVVideoStackItem: an audio tab and a mask tab with the mask picker). Every
// change goes straight into the item through its setters; Reset and Cancel put back the fields listed in
// resetValue from the copy taken by setBaseItem.
//
// The colour sliders report while dragged (a redraw each); the speed, volume and fade sliders report on
// release, because each reported value rebuilds the engine's player.
//
// Made by the main window (loadForNib) for one item and released by it when the edit ends; main thread.
#pragma once

#include "app/editing/EditPanelLook.h"
#include "app/editing/PictureAdjustControls.h"
#include "app/editing/ZQBasicEditView.h"

#include <QPointer>

class ZQAVVideoItem;
class ZQAVVideoStackItem;
class ZQEditBasicEntity;
class ZQMotionEditView;
class ZQNotMouseEventView;

class ZQVideoEditView : public ZQBasicEditView {
    Q_OBJECT
public:
    explicit ZQVideoEditView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQVideoEditView}; }

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    std::shared_ptr<ZQAVBaseItem> baseItem() const override { return baseItem_; }
    std::shared_ptr<ZQAVBaseItem> baseItemCopy() const { return baseItemCopy_; }
    void luangrageChange() override;

    // Actions (wired to their controls; public so the main window's menu and the tests reach them).
    void speedValueChange();
    void actionForRotateLeft();
    void actionForRotateRight();
    void actionHorizonFlip();
    void actionForVerticalFlip();
    void actionForContrastChanged();
    void actionForSaturationChanged();
    void actionForBrightnessChanged();
    void actionForHueChanged();
    void actionForVolumeChanged();
    void actionForFadeInChanged();
    void actionForFadeOutChanged();
    void actionForVideoEdit();
    void actionForAudioEdit();
    void actionForReset();
    void actionForCancel();
    void actionForOK();

    // The mask picker, made on first request.
    ZQMotionEditView* maskEditView();
    ZQNotMouseEventView* audioEditView() const { return audioEditView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUI();
    void layoutControls();
    void resetValue();
    void fillSoundSliders();
    void fillSpeedSlider();
    void showSoundRows(bool shown);
    void chooseMask(const std::shared_ptr<ZQEditBasicEntity>& record);
    std::shared_ptr<ZQAVVideoItem> clip() const;
    std::shared_ptr<ZQAVVideoStackItem> pipClip() const;

    std::shared_ptr<ZQAVBaseItem> baseItem_;
    std::shared_ptr<ZQAVBaseItem> baseItemCopy_;
    bool audioTabLocked_ = false;

    EditPanelLook::Tabs tabs_;
    EditPanelLook::SliderRow speed_;
    std::unique_ptr<PictureAdjustControls> picture_;
    EditPanelLook::SliderRow volume_, fadeIn_, fadeOut_;
    ZQNotMouseEventView* audioEditView_ = nullptr;
    EditPanelLook::Foot foot_;
    QPointer<ZQMotionEditView> maskEditView_;
};
