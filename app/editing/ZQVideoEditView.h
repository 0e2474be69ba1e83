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

#include "app/editing/TabbedClipEditView.h"

class ZQAVVideoItem;
class ZQAVVideoStackItem;
class ZQEditBasicEntity;
class ZQNotMouseEventView;

class ZQVideoEditView : public TabbedClipEditView {
    Q_OBJECT
public:
    // The height its controls need.
    static constexpr int kMinimumHeight = 470;

    explicit ZQVideoEditView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQVideoEditView}; }

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    void luangrageChange() override;

    // Actions (wired to their controls; public so the main window's menu and the tests reach them). The
    // rotation, flip and colour actions are the base's.
    void speedValueChange();
    void actionForVolumeChanged();
    void actionForFadeInChanged();
    void actionForFadeOutChanged();
    void actionForVideoEdit();
    void actionForAudioEdit();
    void actionForReset();
    void actionForCancel();
    void cancelEdit() override { actionForCancel(); }
    void actionForOK();

    // The mask picker, made on first request.
    ZQMotionEditView* maskEditView();
    ZQNotMouseEventView* audioEditView() const { return audioEditView_; }

private:
    void setUI();
    void layoutControls() override;
    void resetValue();
    void fillSoundSliders();
    void fillSpeedSlider();
    void showSoundRows(bool shown);
    void chooseMask(const std::shared_ptr<ZQEditBasicEntity>& record);
    std::shared_ptr<ZQAVVideoItem> clip() const;
    std::shared_ptr<ZQAVVideoStackItem> pipClip() const;
    // The clip's length on the timeline, which bounds its fades.
    double clipSeconds() const;
    void fitFadesToClip();

    bool audioTabLocked_ = false;

    EditPanelLook::SliderRow speed_;
    EditPanelLook::SliderRow volume_, fadeIn_, fadeOut_;
    ZQNotMouseEventView* audioEditView_ = nullptr;
    QPointer<ZQMotionEditView> maskEditView_;
};
