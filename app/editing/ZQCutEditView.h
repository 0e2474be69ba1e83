// ZQCutEditView — the crop panel of a main-track clip (video or picture): the clip's still picture with
// one region rectangle over it, a keep-aspect-ratio check box, and Cancel and OK. Every drag of the
// rectangle writes the crop straight into the clip (`cropFrame` in the still picture's units, origin at its
// lower-left corner, and `scaleSize`), so the preview shows the cropped clip while the user drags. While
// the panel is open the clip is shown unrotated (its rotation is set to its default); OK, Cancel and the
// panel's removal give the rotation back; Cancel also puts back the crop and the keep-aspect flag it had
// when it was given. OK and Cancel end the builder's clip edit mode and hide the panel; they post nothing.
//
// A clip without a still picture (an unreadable file) shows a placeholder and no rectangle; nothing is
// written.
//
// Made by the main window (loadForNib) for one clip and released by it with deleteLater; main thread.
#pragma once

#include "app/editing/EditPanelLook.h"
#include "app/editing/ZQBasicEditView.h"
#include "app/preview/ZQBasicDragView.h"

#include <QRectF>

class ClipPictureArea;
class ZQAVMainItem;
class ZQCheckHoverButton;
class ZQdraDEditView;

class ZQCutEditView : public ZQBasicEditView, public ZQBasicDragViewDelegte {
    Q_OBJECT
  public:
    explicit ZQCutEditView(QWidget* parent = nullptr);
    ~ZQCutEditView() override;
    static QList<QObject*> instantiateNib() { return {new ZQCutEditView}; }

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    std::shared_ptr<ZQAVBaseItem> baseItem() const override { return baseItem_; }
    std::shared_ptr<ZQAVBaseItem> baseItemCopy() const { return baseItemCopy_; }
    QRectF originalCropFrame() const { return originalCropFrame_; }
    void luangrageChange() override;
    // Gives the clip its rotation back from the copy.
    void removeView() override;

    ClipPictureArea* cutBgView() const { return cutBgView_; }
    ZQdraDEditView* dragView() const { return dragView_; }
    ZQCheckHoverButton* checkRatioBtn() const { return checkRatioBtn_; }

    // Places the picture and the rectangle from the clip's current crop.
    void loadImageView();
    void actionForRatio();
    void actionForCancel();
    void actionForSure();

    void dragEditViewDown(ZQBasicDragView* view) override;
    void dragEditViewUpdataFrame(ZQBasicDragView* view, const QRectF& frame) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void loadUI();
    void layoutControls();
    std::shared_ptr<ZQAVMainItem> mainItem() const;
    std::shared_ptr<ZQAVMainItem> mainCopy() const;
    void restoreRotation();

    std::shared_ptr<ZQAVBaseItem> baseItem_;
    std::shared_ptr<ZQAVBaseItem> baseItemCopy_;
    QRectF originalCropFrame_;
    ClipPictureArea* cutBgView_ = nullptr;
    ZQdraDEditView* dragView_ = nullptr;
    ZQCheckHoverButton* checkRatioBtn_ = nullptr;
    EditPanelLook::Foot foot_;
};
