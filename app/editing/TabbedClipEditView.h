// TabbedClipEditView — what the video and picture panels share: the edited item and its copy, the two tab
// buttons, the rotation, flip and colour controls of a main-track clip (PictureAdjustControls) with their
// actions, the bottom strip with Reset, Cancel and OK, and the preset pickers made on first request. Each
// panel makes its controls in its own set-up, in its own order (later siblings lie over earlier ones), and
// lays them out in layoutControls, which runs on every resize and when a picker is made.
//
// Made through one of the two panels; main thread only.
#pragma once

#include "app/editing/EditPanelLook.h"
#include "app/editing/PictureAdjustControls.h"
#include "app/editing/ZQBasicEditView.h"

#include <QPointer>

#include <memory>

class ZQMotionEditView;

class TabbedClipEditView : public ZQBasicEditView {
    Q_OBJECT
  public:
    std::shared_ptr<ZQAVBaseItem> baseItem() const override { return baseItem_; }
    std::shared_ptr<ZQAVBaseItem> baseItemCopy() const { return baseItemCopy_; }

    // The rotation, flip and colour actions (the video panel's video tab, the picture panel's image tab);
    // they act only on a main-track clip.
    void actionForRotateLeft();
    void actionForRotateRight();
    void actionHorizonFlip();
    void actionForVerticalFlip();
    void actionForContrastChanged();
    void actionForSaturationChanged();
    void actionForBrightnessChanged();
    void actionForHueChanged();

  protected:
    explicit TabbedClipEditView(QWidget* parent);
    ~TabbedClipEditView() override;

    // Places every control of the panel from its current size.
    virtual void layoutControls() = 0;
    void resizeEvent(QResizeEvent* event) override;
    // The picker kept in `slot`, made hidden under the panel with the object name `name` when it does not
    // exist yet (and the panel laid out again to place it).
    ZQMotionEditView* lazyPicker(QPointer<ZQMotionEditView>& slot, const QString& name);
    // The edited item as `Item`; nullptr when it is another kind.
    template <class Item>
    std::shared_ptr<Item> itemAs() const {
        return std::dynamic_pointer_cast<Item>(baseItem_);
    }

    std::shared_ptr<ZQAVBaseItem> baseItem_;
    std::shared_ptr<ZQAVBaseItem> baseItemCopy_;
    EditPanelLook::Tabs tabs_;
    std::unique_ptr<PictureAdjustControls> picture_;
    EditPanelLook::Foot foot_;
};
