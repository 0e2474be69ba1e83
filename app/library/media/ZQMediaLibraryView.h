// ZQMediaLibraryView — the media library panel: one grid item per record of the media library, with its
// cover, name, kind badge and an add button; the import menu (files or a folder, through the file-chooser
// service and the import sheet), drops of files and folders, the kind and sort menus, and the context menu
// (add to the timeline, preview on the engine's player, rename, delete, show in the file manager, details).
// Adding posts "NotificationAddToTrack"; the list reloads on "NotificationReloadResource" (on the main
// queue) and drops a record on "NotificationDeleteLibary". After an import or a drop the entries that import
// stored are selected. Controls carry their outlet names as objectName.
//
// Made once by the main window; owns its controls; main thread only.
#pragma once

#include "app/library/grid/JXGridViewItemLayout.h"
#include "app/library/grid/JXGridViewProtocols.h"
#include "app/library/media/MediaLibraryMenus.h"
#include "app/library/ZQResourceEntity.h"
#include "platform/core/NotificationCenter.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class QMimeData;
class QScrollArea;
class JXGridView;
class ZQHoverButton;
class ZQMediaEmptyView;
class ZQMenuItem;

class ZQMediaLibraryView : public ZQColorView, public JXGridViewDataSource, public JXGridViewDelegate {
    Q_OBJECT
  public:
    using Records = QList<std::shared_ptr<ZQResourceEntity>>;

    explicit ZQMediaLibraryView(QWidget* parent = nullptr);
    ~ZQMediaLibraryView() override;
    static QList<QObject*> instantiateNib() { return {new ZQMediaLibraryView}; }

    ZQHoverButton* importButton() const { return importButton_; }
    ZQHoverButton* categoryButton() const { return categoryButton_; }
    ZQHoverButton* filterButton() const { return filterButton_; }
    ZQMediaEmptyView* emptyView() const { return emptyView_; }
    JXGridView* gridView() const { return gridView_; }
    QLabel* dragImportFileBtn() const { return dragImportFileBtn_; }

    const Records& dataArray() const { return dataArray_; }
    int64_t category() const { return category_; }
    int64_t sortType() const { return sortType_; }
    int64_t sortMethod() const { return sortMethod_; }
    const std::vector<int64_t>& selectedSet() const { return selectedSet_; }
    // The pop-up menu this panel showed last, while it is open.
    ZQMenu* shownMenu() const { return shownMenu_; }

    // Buttons.
    void onImportAction();
    void onCategoryAction();
    void onFilterAction();
    // Menu entries.
    void onImportFile(int tag);
    void onSelectCategory(ZQMenuItem* item);
    void onSelectFilter(ZQMenuItem* item);
    void onSelectSortMethod(ZQMenuItem* item);
    void onAddToTrack();
    void onReview();
    void onRename();
    void onDelete();
    void onJumpFile();
    void onShowInfo();

    // The context menu the grid shows on a right press over an item.
    ZQMenu* makeContextMenu();

    void loadDataWithType(int64_t type);
    void loadDataWithFilter(int64_t sortType);
    // Reloads with the current kind and sort, on the main queue.
    void reloadData();
    // Drops the first listed record of the path ("NotificationDeleteLibary").
    void deleteLibary(const QString& path);
    void langrageChange();

    // "NotificationAddToTrack" for the record: type 3 for an audio file, otherwise 1.
    static void addToTrack(const ZQResourceEntity& record);

    // JXGridViewDataSource
    int64_t gridViewNumberOfItemsInSection(JXGridView* grid, int64_t section) override;
    JXGridViewItemBase* gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t section) override;
    std::optional<JXGridModel> gridViewModelAtIndex(JXGridView* grid, int64_t index, int64_t section) override;
    // JXGridViewDelegate
    void gridViewWillHoverItemAtIndex(JXGridView* grid, std::optional<int64_t> index,
                                      int64_t section) override;
    void gridViewDidDoubleClickItemAtIndex(JXGridView* grid, int64_t index, int64_t section) override;
    void gridViewDidActivateContextMenuWithIndexes(JXGridView* grid, const std::vector<int64_t>& indexes,
                                                   int64_t section) override;

    // Drops of file names: whether the data can be taken, and taking it (one sheet for the whole drop).
    bool canTakeDrop(const QMimeData* data) const;
    bool prepareForDragOperation(const QMimeData* data);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void setupButtons();
    // A picture's covers were made anew: a file saved over brings its figures, which its records and tips
    // take.
    void picturesCoversMade(const QVariantMap& info);
    void setupGrid();
    void makeDropHint();
    void observe(const QString& name, core::NotificationCenter::Block block);
    void replaceList(Records records);
    void popMenu(ZQMenu* menu, ZQHoverButton* button, QPointF offset);
    void menuAction(MediaMenuEntry::Action action, ZQMenuItem* item);
    // The record at the first index of selectedSet inside the list; null when there is none.
    std::shared_ptr<ZQResourceEntity> firstSelectedRecord() const;
    void removeAt(const std::vector<int64_t>& indexes);
    // Starts the one sheet of an import or a drop: the files, and the visible files of each folder in its
    // place. 1.0 s after the sheet has ended the entries it stored are selected.
    void importPaths(const QStringList& paths);
    void selectStoredEntries(const QStringList& storedPaths);

    ZQHoverButton* importButton_ = nullptr;
    ZQHoverButton* categoryButton_ = nullptr;
    ZQHoverButton* filterButton_ = nullptr;
    ZQMediaEmptyView* emptyView_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    JXGridView* gridView_ = nullptr;
    QLabel* dragImportFileBtn_ = nullptr;
    QPointer<ZQMenu> shownMenu_;

    Records dataArray_;
    int64_t category_ = 0;
    int64_t sortType_ = 3;
    int64_t sortMethod_ = 0;
    std::vector<int64_t> selectedSet_;
    std::shared_ptr<JXGridViewItemLayout> defaultLayout_, hoverLayout_, selectionLayout_;
    QList<core::NotificationCenter::ObserverToken> observers_;
};
