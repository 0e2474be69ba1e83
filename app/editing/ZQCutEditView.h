// ZQCutEditView — the crop panel of a main-track clip (video or picture): the clip's still picture with
// one region rectangle over it, a keep-aspect-ratio check box, and Cancel and OK. Every drag of the
// rectangle writes the crop straight into the clip (`cropFrame` in the still picture's units, origin at its
// lower-left corner, and `scaleSize`), so the preview shows the cropped clip while the user drags. While
// the panel is open the clip is shown unrotated (its rotation is set to its default), and project saves
// write the copy's rotation in its place; OK, Cancel and the panel's removal give the rotation back; Cancel also puts back the crop and the keep-aspect flag it had
// when it was given. OK and Cancel end the builder's clip edit mode and hide the panel; they post nothing.
//
// A clip without a still picture (an unreadable file) shows a placeholder and no rectangle; nothing is
// written.
//
// Made by the main window (loadForNib) for one clip and released by it with deleteLater; main thread.
#pragma once

#include "app/editing/ClipRegionEditView.h"

#include <QRectF>

class ZQCheckHoverButton;
class ZQdraDEditView;

class ZQCutEditView : public ClipRegionEditView {
    Q_OBJECT
  public:
    explicit ZQCutEditView(QWidget* parent = nullptr);
    ~ZQCutEditView() override;
    static QList<QObject*> instantiateNib() { return {new ZQCutEditView}; }

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    QRectF originalCropFrame() const { return originalCropFrame_; }
    void luangrageChange() override;
    // Gives the clip back the crop and rotation it had when the panel opened (as Cancel does).
    void removeView() override;

    ZQdraDEditView* dragView() const { return dragView_; }
    ZQCheckHoverButton* checkRatioBtn() const { return checkRatioBtn_; }

    // Places the picture and the rectangle from the clip's current crop.
    void loadImageView() override;
    void actionForRatio();
    void actionForCancel();
    void cancelEdit() override { actionForCancel(); }
    void actionForSure();

    void dragEditViewDown(ZQBasicDragView* view) override;
    void dragEditViewUpdataFrame(ZQBasicDragView* view, const QRectF& frame) override;

  private:
    void loadUI();
    void layoutControls() override;
    void restoreRotation();
    // The crop, turn and aspect-ratio choice the clip had when the panel opened.
    void restoreConfirmed();

    QRectF originalCropFrame_;
    ZQdraDEditView* dragView_ = nullptr;
    ZQCheckHoverButton* checkRatioBtn_ = nullptr;
};
