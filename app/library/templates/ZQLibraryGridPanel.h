// ZQLibraryGridPanel — the frame shared by the template panels and the animation-clip panel: a clear
// coloured view holding its grid (`gridView`, 110 x 110 items, clear background, elastic scrolling) in a
// scroll area, the three item looks (at rest: clear ring; hovered and selected: yellow ring), the panel's
// list (`dataArray`), the context menu (add to track, preview) and the language follow-up, which reloads
// the grid so that titles, tooltips and menus appear in the new language. Subclasses fill the list in
// their set-up, configure each item, and say what adding and previewing do.
//
// Made once by the main window and kept for its life; main thread only.
#pragma once

#include "app/library/ZQMaterialEntity.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/grid/JXGridViewItemLayout.h"
#include "app/library/templates/LibraryPreviewer.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "platform/core/NotificationCenter.h"

#include <QList>

#include <memory>

class QScrollArea;

class ZQLibraryGridPanel : public ZQColorView, public JXGridViewDataSource, public JXGridViewDelegate {
    Q_OBJECT
  public:
    ~ZQLibraryGridPanel() override;

    JXGridView* gridView() const { return gridView_; }
    QScrollArea* scrollView() const { return scrollView_; }
    std::shared_ptr<JXGridViewItemLayout> defaultLayout() const { return defaultLayout_; }
    std::shared_ptr<JXGridViewItemLayout> hoverLayout() const { return hoverLayout_; }
    std::shared_ptr<JXGridViewItemLayout> selectionLayout() const { return selectionLayout_; }
    const QList<std::shared_ptr<ZQMaterialEntity>>& dataArray() const { return dataArray_; }

    // Where previews go; the engine's player unless replaced.
    void setPreviewer(std::shared_ptr<LibraryPreviewer> previewer) { previewer_ = std::move(previewer); }

    // The handler of "NotificationLangrageChange".
    void langrageChange();

    // The menu the grid shows at a right-click on an item (a new one each time).
    ZQMenu* popupMenu();
    // Menu tag 0 / 1, for the first selected entry.
    virtual void onAddToTrack() = 0;
    virtual void onReview() = 0;

    // JXGridViewDataSource
    int64_t gridViewNumberOfItemsInSection(JXGridView* grid, int64_t section) override;

  protected:
    explicit ZQLibraryGridPanel(QWidget* parent);

    // The three looks, the grid's size, colour, scrolling and menu, then a reload.
    void initGrid();
    void setDataArray(QList<std::shared_ptr<ZQMaterialEntity>> records) { dataArray_ = std::move(records); }
    // A view from the grid's reuse queue, or a new one, with the panel's looks and the record at `index`.
    JXGridViewItem* dequeueItem(JXGridView* grid, int64_t index);
    std::shared_ptr<ZQMaterialEntity> recordAt(int64_t index) const;
    // The record of the first selected entry (in index order); null when nothing is selected.
    std::shared_ptr<ZQMaterialEntity> firstSelectedRecord() const;
    LibraryPreviewer& previewer() const { return *previewer_; }
    // Observers removed with the panel.
    void observe(const QString& name, core::NotificationCenter::Block block);

    void resizeEvent(QResizeEvent* event) override;

  private:
    QScrollArea* scrollView_ = nullptr;
    JXGridView* gridView_ = nullptr;
    std::shared_ptr<JXGridViewItemLayout> defaultLayout_, hoverLayout_, selectionLayout_;
    QList<std::shared_ptr<ZQMaterialEntity>> dataArray_;
    std::shared_ptr<LibraryPreviewer> previewer_;
    QList<core::NotificationCenter::ObserverToken> observers_;
};
