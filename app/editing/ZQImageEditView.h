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

#include "app/editing/EditPanelLook.h"
#include "app/editing/PictureAdjustControls.h"
#include "app/editing/ZQBasicEditView.h"

#include <QPointer>

class ZQAVPhotoItem;
class ZQAVPhotoLayerItem;
class ZQEditBasicEntity;
class ZQMotionEditView;
class ZQNotMouseEventView;

class ZQImageEditView : public ZQBasicEditView {
    Q_OBJECT
public:
    explicit ZQImageEditView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQImageEditView}; }

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    std::shared_ptr<ZQAVBaseItem> baseItem() const override { return baseItem_; }
    std::shared_ptr<ZQAVBaseItem> baseItemCopy() const { return baseItemCopy_; }
    void luangrageChange() override;

    void actionForRotateLeft();
    void actionForRotateRight();
    void actionHorizonFlip();
    void actionForVerticalFlip();
    void actionForContrastChanged();
    void actionForSaturationChanged();
    void actionForBrightnessChanged();
    void actionForHueChanged();
    void actionForImageEdit();
    void actionForMotion();
    void actionForReset();
    void actionForCancel();
    void actionForSure();

    // The pickers, made on first request.
    ZQMotionEditView* motionEditView();
    ZQMotionEditView* maskEditView();
    ZQNotMouseEventView* imageBgView() const { return imageBgView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUI();
    void layoutControls();
    void resetValue();
    ZQMotionEditView* makePicker(const QString& name);
    void chooseMainMotion(const std::shared_ptr<ZQEditBasicEntity>& record);
    void chooseLayerMotion(const std::shared_ptr<ZQEditBasicEntity>& record);
    void chooseMask(const std::shared_ptr<ZQEditBasicEntity>& record);
    std::shared_ptr<ZQAVPhotoItem> photo() const;
    std::shared_ptr<ZQAVPhotoLayerItem> layer() const;

    std::shared_ptr<ZQAVBaseItem> baseItem_;
    std::shared_ptr<ZQAVBaseItem> baseItemCopy_;

    EditPanelLook::Tabs tabs_;
    std::unique_ptr<PictureAdjustControls> picture_;
    QLabel* durtionLabel_ = nullptr;
    ZQColorView* durtionBgView_ = nullptr;
    QLabel* durationInputLabel_ = nullptr;
    ZQNotMouseEventView* imageBgView_ = nullptr;
    EditPanelLook::Foot foot_;
    QPointer<ZQMotionEditView> motionEditView_;
    QPointer<ZQMotionEditView> maskEditView_;
};
