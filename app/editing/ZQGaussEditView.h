// ZQGaussEditView — the blur panel of a main-track clip (video or picture): the clip's still picture with
// one region rectangle per blurred area, Add and Delete, the blur-level slider with its value, and Cancel
// and OK. Every add, delete and drag rewrites the clip's whole list of areas (`gaussAreas`, in the still
// picture's units, origin at its lower-left corner; the rectangle added or pressed last gives the last
// area) and its `scaleSize`; the slider writes `gaussLevel`. While the panel is open the clip is shown
// unrotated and uncropped, and project saves write the copy's rotation and crop in their place; OK, Cancel
// and the panel's removal put rotation and crop back from the copy;
// Cancel also puts back the level and the areas the clip had when it was given. OK and Cancel end the
// builder's clip edit mode and hide the panel; they post nothing.
//
// A clip without a still picture shows a placeholder: no rectangles, Add and Delete disabled, nothing
// written.
//
// Made by the main window (loadForNib) for one clip and released by it with deleteLater; main thread.
#pragma once

#include "app/editing/ClipRegionEditView.h"

#include <QList>
#include <QRectF>

class ZQdraDEditView;

class ZQGaussEditView : public ClipRegionEditView {
    Q_OBJECT
  public:
    explicit ZQGaussEditView(QWidget* parent = nullptr);
    ~ZQGaussEditView() override;
    static QList<QObject*> instantiateNib() { return {new ZQGaussEditView}; }

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    // The areas and the level that Cancel puts back.
    QList<QRectF> itemFramesCopy() const { return itemFramesCopy_; }
    double gaussLevelCopy() const { return gaussLevelCopy_; }
    void luangrageChange() override;
    // Gives the clip back its rotation, crop, blur areas and strength as they were when the panel opened.
    void removeView() override;
    // The crop the panel hides: the copy's.
    QRectF cropToSave() const override;

    // Front first: the rectangle added or pressed last.
    const QList<ZQdraDEditView*>& dragViews() const { return dragViews_; }

    // Places the picture and, unless the level slider moved since the last pass, rebuilds the rectangles
    // from the clip's areas.
    void loadImageView() override;
    // Writes the rectangles' regions into the clip as areas, and its scaleSize.
    void reloadGaussData();
    void clickAdd();
    void clickDelete();
    void clickCancel();
    void cancelEdit() override { clickCancel(); }
    void clickSure();
    void sizeValueChanged();

    void dragEditViewDown(ZQBasicDragView* view) override;
    void dragEditViewUpdataFrame(ZQBasicDragView* view, const QRectF& frame) override;

  private:
    void loadUI();
    void layoutControls() override;
    void restoreRotationAndCrop();
    // The blur areas and strength the clip had when the panel opened.
    void restoreAreas();
    void removeAllBoxes();
    ZQdraDEditView* makeBox(const QRectF& frame, const QRectF& bound);
    void updateButtons();

    QList<QRectF> itemFramesCopy_;
    double gaussLevelCopy_ = 0;
    QList<ZQdraDEditView*> dragViews_;
    bool isDrag_ = false;
    double topZ_ = 0;
    ZQHoverButton* addItemBtn_ = nullptr;
    ZQHoverButton* deleteItemBtn_ = nullptr;
    EditPanelLook::SliderRow size_;
};
