// ZQImageEditView — the edit panel of a picture: a picture on the main track (ZQAVPhotoItem: an image tab
// with rotation, flips and the four colour sliders, and a motion tab with the motion picker) or a picture
// layer over the video (ZQAVPhotoLayerItem: a motion tab and a mask tab). Every change goes straight into
// the item; Reset and Cancel put back the fields of resetValue from the copy taken by setBaseItem — for a
// main-track picture its motion too, which its copy carries. The panel hides itself on any
// "KNotificationEndEdit".
//
// The colour sliders carry the item's own values and report while dragged.
//
// Made by the main window (loadForNib) for one item and released by it when the edit ends; main thread.
#pragma once

#include "app/editing/TabbedClipEditView.h"

class ArrowStepper;
class ZQAVPhotoItem;
class ZQAVPhotoLayerItem;
class ZQEditBasicEntity;
class ZQNotMouseEventView;

class ZQImageEditView : public TabbedClipEditView {
    Q_OBJECT
public:
    // The height its controls need.
    static constexpr int kMinimumHeight = 450;

    explicit ZQImageEditView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQImageEditView}; }

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    void luangrageChange() override;

    // Actions (the rotation, flip and colour actions are the base's).
    void actionForImageEdit();
    void actionForMotion();
    void actionForReset();
    void actionForCancel();
    void cancelEdit() override { actionForCancel(); }
    void actionForSure();

    // The pickers, made on first request.
    ZQMotionEditView* motionEditView();
    ZQMotionEditView* maskEditView();
    ZQNotMouseEventView* imageBgView() const { return imageBgView_; }

private:
    void setUI();
    void layoutControls() override;
    void resetValue();
    void chooseMainMotion(const std::shared_ptr<ZQEditBasicEntity>& record);
    void chooseLayerMotion(const std::shared_ptr<ZQEditBasicEntity>& record);
    void chooseMask(const std::shared_ptr<ZQEditBasicEntity>& record);
    std::shared_ptr<ZQAVPhotoItem> photo() const;
    std::shared_ptr<ZQAVPhotoLayerItem> layer() const;

    QLabel* durtionLabel_ = nullptr;
    ZQColorView* durtionBgView_ = nullptr;
    ArrowStepper* durtionStepper_ = nullptr;
    QLabel* durationInputLabel_ = nullptr;
    ZQNotMouseEventView* imageBgView_ = nullptr;
    QPointer<ZQMotionEditView> motionEditView_;
    QPointer<ZQMotionEditView> maskEditView_;
};
