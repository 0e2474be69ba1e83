// ZQTemplateLibraryView — the panel of one list of built-in templates (text, filter, overlay or
// transition): every template as a 110 x 110 item with its picture and its title (also the tooltip) in the
// current language; the item's centre button ("addIcons", bottom right while hovered) or the menu's
// "add to track" posts "NotificationAddToTrack" (object nil, {"resourceType": the panel's type,
// "resourceIndex": the template's index}); the menu's "preview" and a double click preview the template
// on the engine's player. The four panels differ only in their Configuration. Main thread only.
#pragma once

#include "app/library/templates/ZQLibraryGridPanel.h"
#include "app/project/ZQTrackType.h"

#include <functional>

class ZQTemplateLibraryView : public ZQLibraryGridPanel {
    Q_OBJECT
  public:
    // How a template is previewed: from the menu or from a double click.
    enum class PreviewFrom { kMenu, kDoubleClick };

    struct Configuration {
        ZQTrackType resourceType = ZQTrackTypeText;
        // The panel's list, read once at set-up.
        std::function<QList<std::shared_ptr<ZQMaterialEntity>>()> list;
        std::function<void(LibraryPreviewer&, const ZQMaterialEntity&, PreviewFrom)> preview;
        // Which delegate calls write their line to the system log.
        bool logsDoubleClick = false;
        bool logsSelection = false;
        bool logsContextMenu = false;
    };

    ZQTrackType resourceType() const { return configuration_.resourceType; }

    void onAddToTrack() override;
    void onReview() override;

    // JXGridViewDataSource / JXGridViewDelegate
    JXGridViewItemBase* gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t section) override;
    void gridViewDidDoubleClickItemAtIndex(JXGridView* grid, int64_t index, int64_t section) override;
    void gridViewDidSelectItemAtIndex(JXGridView* grid, int64_t index, int64_t section) override;
    void gridViewDidDeselectItemAtIndex(JXGridView* grid, int64_t index, int64_t section) override;
    void gridViewDidActivateContextMenuWithIndexes(JXGridView* grid, const std::vector<int64_t>& indexes,
                                                   int64_t section) override;

  protected:
    ZQTemplateLibraryView(Configuration configuration, QWidget* parent);

  private:
    void setupUI();
    void addToTrack(const ZQMaterialEntity& record) const;

    Configuration configuration_;
};
