// ClipRegionEditView — what the crop and blur panels share: the main-track clip under edit and its copy,
// the clip's still picture (`cutBgView`) on which the panel's region rectangles lie, the bottom strip with
// Cancel and OK, and the end of the builder's clip edit mode that both buttons run. The panel is laid out
// again, and its picture and rectangles placed again, on every resize.
//
// Made through one of the two panels; main thread only.
#pragma once

#include "app/editing/EditPanelLook.h"
#include "app/editing/ZQBasicEditView.h"
#include "app/preview/ZQBasicDragView.h"

#include <functional>

class ClipPictureArea;
class ZQAVMainItem;

class ClipRegionEditView : public ZQBasicEditView, public ZQBasicDragViewDelegte {
    Q_OBJECT
  public:
    std::shared_ptr<ZQAVBaseItem> baseItem() const override { return baseItem_; }
    std::shared_ptr<ZQAVBaseItem> baseItemCopy() const { return baseItemCopy_; }
    ClipPictureArea* cutBgView() const { return cutBgView_; }

    // Places the picture and the panel's rectangles from the clip.
    virtual void loadImageView() = 0;

  protected:
    // Makes the picture area, the panel's first child.
    explicit ClipRegionEditView(QWidget* parent);
    ~ClipRegionEditView() override;

    // Places every control of the panel from its current size.
    virtual void layoutControls() = 0;
    void resizeEvent(QResizeEvent* event) override;
    std::shared_ptr<ZQAVMainItem> mainItem() const;
    std::shared_ptr<ZQAVMainItem> mainCopy() const;
    // Makes the bottom strip with Cancel and OK running `cancel` and `sure`.
    void makeFoot(std::function<void()> cancel, std::function<void()> sure);
    // Ends the builder's edit of the clip and hides the panel (after OK or Cancel). Only the first call of
    // endEdit or closeEdit does anything.
    void endEdit();
    // The panel is taken away without OK or Cancel: `putBack` gives the clip back what the panel changed
    // only for its own display, and the builder's edit of the clip ends; nothing once the edit has ended.
    void closeEdit(const std::function<void()>& putBack);
    bool editEnded() const { return editEnded_; }
    // From here until the edit ends, project saves write the clip with the rotation of the copy and the
    // crop of cropToSave(), whatever the panel shows; call once the copy is taken.
    void holdSavedForm();
    // The crop a save writes while the panel is open: the clip's own unless the panel hides it.
    virtual QRectF cropToSave() const;

    std::shared_ptr<ZQAVBaseItem> baseItem_;
    std::shared_ptr<ZQAVBaseItem> baseItemCopy_;
    ClipPictureArea* cutBgView_ = nullptr;
    EditPanelLook::Foot foot_;

  private:
    void releaseSavedForm();

    bool editEnded_ = false;
    const ZQAVBaseItem* savedFormItem_ = nullptr;
};
