/*
 * Shows the stored media records as a grid of tiles and lets the user import, sort, preview,
 * rename and delete them. The records sit in dataArray_, and the grid asks this view for them as
 * its data source; a grid index is a position in that array, so a change of the array is followed
 * by a grid reload. Category, sort field and direction are kept here and choose the database
 * query. Menu choices meet in menuAction, while chosen and dropped paths meet in importPaths,
 * which hands them to an import sheet and later selects what was stored.
 */
#include "app/library/media/ZQMediaLibraryView.h"

#include "app/controls/PlainToolTip.h"
#include "app/library/LibraryCoverPath.h"
#include "app/library/ResourceMediaFields.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/media/ImportPathFilter.h"
#include "app/library/media/MediaInfoFields.h"
#include "app/library/media/MediaLibraryRemoval.h"
#include "app/library/media/ZQMediaEmptyView.h"
#include "app/library/media/ZQMediaInfoWindow.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/services/FileChooserService.h"
#include "platform/core/MainQueue.h"
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolFile.h"

#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QSet>
#include <QToolTip>
#include <QUrl>

#include <algorithm>

namespace {

// The wait between the import sheet's report of its stored paths and their selection. Selection
// searches dataArray_, so a new record can be selected only if the list has been loaded again by
// then.
constexpr double kSelectDelay = 1.0;
constexpr int kBarHeight = 44;
const QString kItemIdentifier = QStringLiteral("JXGridViewItem");

QColor darkGrey() {
    return QColor::fromRgbF(15 / 255.0, 15 / 255.0, 15 / 255.0);
}

// Keeps the order of the drag's URLs and leaves out those that are not local files, so a drag
// holding only web links gives an empty list, as does null data.
QStringList localPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    return paths;
}

// The bar's buttons draw their image left of their title.
class BarButton : public ZQHoverButton {
  public:
    using ZQHoverButton::ZQHoverButton;

  protected:
    bool titleBesideImage() const override { return true; }
};

// What the tool tip's third line shows: the duration of a video or audio record, a picture's pixel size.
QString tipDetail(const ZQResourceEntity& record) {
    if (auto* picture = dynamic_cast<const ZQReImageEntity*>(&record)) return picture->imagePix();
    if (auto* media = dynamic_cast<const ResourceMediaFields*>(&record)) return media->duration();
    // A record of neither class gets an empty third line.
    return {};
}

// The lines the pointer shows over a tile: name, size and the detail above.
QString tipOf(const ZQResourceEntity& record) {
    return PlainToolTip::of(QStringList{record.fileName(), record.fileSize(), tipDetail(record)}.join('\n'));
}

}  // namespace

// The order matters: the drop hint is a child of emptyView_, and the grid's item count shows or
// hides emptyView_, so that view must exist before makeDropHint and setupGrid run.
ZQMediaLibraryView::ZQMediaLibraryView(QWidget* parent) : ZQColorView(parent) {
    setObjectName(QStringLiteral("ZQMediaLibraryView"));
    setColor(QColor::fromRgbF(34 / 255.0, 34 / 255.0, 34 / 255.0));
    setAcceptDrops(true);
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { langrageChange(); });
    observe(ZQReImageEntity::kCoversMade,
            [this](const core::Notification& note) { picturesCoversMade(note.userInfo); });
    observe(AppNotification::NotificationDeleteLibary,
            [this](const core::Notification& n) { deleteLibary(n.object.toString()); });
    setupButtons();
    emptyView_ = new ZQMediaEmptyView(this);
    emptyView_->setObjectName(QStringLiteral("emptyView"));
    makeDropHint();
    setupGrid();
}

// The observer blocks capture a bare this, so they have to be removed before the object goes. The
// grid is not deleted in this body and would otherwise keep data source and delegate pointers to a
// view that is already being torn down.
ZQMediaLibraryView::~ZQMediaLibraryView() {
    for (auto token : observers_) core::NotificationCenter::defaultCenter().removeObserver(token);
    if (gridView_) {
        gridView_->setDataSource(nullptr);
        gridView_->setDelegate(nullptr);
    }
}

// Keeps the token of each registration so that the destructor can remove it; an observer added
// past this helper would not be cleaned up there.
void ZQMediaLibraryView::observe(const QString& name, core::NotificationCenter::Block block) {
    observers_.append(core::NotificationCenter::defaultCenter().addObserver(name, std::move(block)));
}

// ---- set-up

void ZQMediaLibraryView::setupButtons() {
    // Gives the three bar buttons their common look. The hover image also serves as the pressed
    // image, and the import button replaces the white hover and pressed title colours afterwards.
    auto button = [this](const QString& name, const QString& image, const QString& hoverImage) {
        auto* b = new BarButton(this);
        b->setObjectName(name);
        b->setTitleColor(Qt::white);
        b->setTitleDownColor(Qt::white);
        b->setTitleHoverColor(Qt::white);
        b->setImage(ZQImageLibrary::imageNamed(image));
        b->setHoverImage(ZQImageLibrary::imageNamed(hoverImage));
        b->setDownImage(ZQImageLibrary::imageNamed(hoverImage));
        return b;
    };
    importButton_ = button(QStringLiteral("importButton"), QStringLiteral("import"), QStringLiteral("importHover"));
    const QColor hoverTitle = QColor::fromRgbF(92 / 255.0, 159 / 255.0, 228 / 255.0);
    importButton_->setTitleHoverColor(hoverTitle);
    importButton_->setTitleDownColor(hoverTitle);
    categoryButton_ = button(QStringLiteral("categoryButton"), QStringLiteral("arrow-normal"),
                             QStringLiteral("arrow-normal"));
    categoryButton_->setBackgroundColor(darkGrey());
    filterButton_ = button(QStringLiteral("filterButton"), QStringLiteral("menu-normal"), QStringLiteral("menu-normal"));
    importButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("import")));
    categoryButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("all")));
    connect(importButton_, &QAbstractButton::clicked, this, &ZQMediaLibraryView::onImportAction);
    connect(categoryButton_, &QAbstractButton::clicked, this, &ZQMediaLibraryView::onCategoryAction);
    connect(filterButton_, &QAbstractButton::clicked, this, &ZQMediaLibraryView::onFilterAction);
}

// Runs at set-up and again on a language change. The label is made the first time only; font,
// colour and text are set on each call, so the second call just refreshes the existing label.
void ZQMediaLibraryView::makeDropHint() {
    if (!dragImportFileBtn_) {
        dragImportFileBtn_ = new QLabel(emptyView_);
        dragImportFileBtn_->setObjectName(QStringLiteral("dragImportFileBtn"));
        dragImportFileBtn_->setAlignment(Qt::AlignCenter);
        dragImportFileBtn_->setWordWrap(true);
        dragImportFileBtn_->setTextFormat(Qt::PlainText);
    }
    QFont font(QStringLiteral("HelveticaNeue-Thin"));
    font.setPixelSize(24);
    font.setWeight(QFont::Thin);
    font.setItalic(true);  // the hint leans (obliqueness 0.3)
    dragImportFileBtn_->setFont(font);
    QPalette palette = dragImportFileBtn_->palette();
    palette.setColor(QPalette::WindowText, QColor(98, 163, 223));
    dragImportFileBtn_->setPalette(palette);
    dragImportFileBtn_->setText(AppSettings::GetAppLang(QStringLiteral("drag_import_files")));
}

// Sets the starting state, builds the three tile looks and connects the grid. The data source and
// delegate are set before the first load, since the reload in it has the grid ask them for its
// items.
void ZQMediaLibraryView::setupGrid() {
    category_ = 0;
    sortMethod_ = 0;
    sortType_ = 3;
    defaultLayout_ = JXGridViewItemLayout::defaultLayout();
    // The three layouts are shared by the tiles and not copied for each, so a change to one of
    // these objects is a change to a look and not to a single tile. The normal look has a
    // transparent ring; hover and selection both have a yellow one and differ in their background.
    defaultLayout_->selectionRingColor = Qt::transparent;
    hoverLayout_ = JXGridViewItemLayout::defaultLayout();
    hoverLayout_->selectionRingColor = Qt::yellow;
    hoverLayout_->backgroundColor = QColor::fromRgbF(0.5, 0.5, 0.5, 0.42);
    selectionLayout_ = JXGridViewItemLayout::defaultLayout();
    selectionLayout_->selectionRingColor = Qt::yellow;
    selectionLayout_->backgroundColor = QColor::fromRgbF(0.542, 0.699, 0.807, 0.42);
    observe(AppNotification::NotificationReloadResource, [this](const core::Notification&) { reloadData(); });

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("gridScrollArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setAutoFillBackground(false);
    gridView_ = new JXGridView;
    gridView_->setObjectName(QStringLiteral("gridView"));
    gridView_->attachToScrollArea(scrollArea_);
    gridView_->setDataSource(this);
    gridView_->setDelegate(this);
    gridView_->setBackgroundColor(Qt::transparent);
    gridView_->setItemSize(QSizeF(100, 100));
    gridView_->setScrollElasticity(true);
    gridView_->setContentInsetLeft(20);
    loadDataWithType(0);
    gridView_->selection().setAllowsMultipleSelection(true);
    gridView_->selection().setAllowsMultipleSelectionWithDrag(true);
    // The block is stored in the grid, so it holds a guarded pointer and gives no menu once the
    // view is gone.
    gridView_->setPopupBlock([self = QPointer<ZQMediaLibraryView>(this)]() -> ZQMenu* {
        return self ? self->makeContextMenu() : nullptr;
    });
    // emptyView_ was created before the scroll area, and a later sibling is stacked on top, so it
    // has to be raised to be seen over the grid.
    emptyView_->raise();
}

// Places the bar's right-hand buttons from the right edge: at a width of 800 the filter button
// starts at 760 and the category button at 642, ending at 752 with a gap of 8. Heights and widths
// that could fall below zero in a small panel are held at zero. The hint is sized last because it
// reads the new size of emptyView_.
void ZQMediaLibraryView::resizeEvent(QResizeEvent* event) {
    ZQColorView::resizeEvent(event);
    const int w = width(), h = height();
    importButton_->setGeometry(20, 8, 100, 28);
    filterButton_->setGeometry(w - 12 - 28, 8, 28, 28);
    categoryButton_->setGeometry(w - 12 - 28 - 8 - 110, 8, 110, 28);
    const QRect body(0, kBarHeight, w, std::max(0, h - kBarHeight));
    scrollArea_->setGeometry(body);
    emptyView_->setGeometry(body.adjusted(20, 10, -20, -20));
    dragImportFileBtn_->setGeometry(20, 0, std::max(0, emptyView_->width() - 40), emptyView_->height());
}

void ZQMediaLibraryView::langrageChange() {
    importButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("import")));
    makeDropHint();
    // The title is looked up again from the stored category, because the menu item that supplied
    // the earlier text was in the former language.
    categoryButton_->setTitle(AppSettings::GetAppLang(MediaLibraryMenus::kindTextKey(category_)));
}

// ---- the list

void ZQMediaLibraryView::replaceList(Records records) {
    dataArray_ = std::move(records);
    gridView_->reloadData();
}

// Passes the type alone and leaves the order to the query's own defaults; loadDataWithFilter is
// the one that passes the sort state.
void ZQMediaLibraryView::loadDataWithType(int64_t type) {
    replaceList(ZQDatabaseUtil::instance().getResourceWithType(type));
}

// Queries the current category with the given sort field. The last argument is true for sort
// method 0 and false for any other.
void ZQMediaLibraryView::loadDataWithFilter(int64_t sortType) {
    replaceList(ZQDatabaseUtil::instance().getResourceWithType(category_, sortType, sortMethod_ == 0));
}

// Defers the query to the main queue, so whoever posted the notification does not wait for it. The
// block reads sortType_ when it runs, so a choice made in the meantime counts, and it does nothing
// if the view has been destroyed.
void ZQMediaLibraryView::reloadData() {
    core::MainQueue::async([self = QPointer<ZQMediaLibraryView>(this)] {
        if (self) self->loadDataWithFilter(self->sortType_);
    });
}

// Also the place where the empty view is switched: it shows when the grid is told 0 and hides from
// 1 upwards, so it follows the list without a separate call after loads or removals.
int64_t ZQMediaLibraryView::gridViewNumberOfItemsInSection(JXGridView*, int64_t) {
    const auto count = int64_t(dataArray_.size());
    emptyView_->setVisible(count == 0);
    return count;
}

// Fills a reused tile, or a new one when none is free. A reused tile may still carry another
// record's content, so each property is set on every pass, including an empty image or icon name
// where the record has none. An index outside the list gives null.
JXGridViewItemBase* ZQMediaLibraryView::gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t) {
    if (index < 0 || index >= dataArray_.size()) return nullptr;
    const std::shared_ptr<ZQResourceEntity> record = dataArray_.at(index);
    auto* item = qobject_cast<JXGridViewItem*>(grid->dequeueReusableItemWithIdentifier(kItemIdentifier));
    if (!item) item = JXGridViewItem::create(defaultLayout_, kItemIdentifier);
    item->setHoverLayout(hoverLayout_);
    item->setSelectionLayout(selectionLayout_);
    item->setSelectable(true);
    item->setModel(record);
    item->setToolTip(tipOf(*record));
    item->setItemTitle(record->fileName());
    // The picture is the record's cover if the checked path is not empty, else the music image for
    // audio, else an empty image that clears what a reused tile showed before.
    const QString cover = LibraryCoverPath::checked(record->coverPath());
    if (!cover.isEmpty())
        item->setItemImage(QImage(cover));
    else if (record->fileType() == ZQResourceFileTypeAudio)
        item->setItemImage(ZQImageLibrary::imageNamed(QStringLiteral("musicImage")).toImage());
    else
        item->setItemImage(QImage());
    item->setNeedDownLoad(true);
    const int64_t kind = MediaInfoFields::kindOf(*record);
    item->setRightCornerImageName(kind == ZQResourceFileTypeVideo   ? QStringLiteral("videoTipIcon")
                                  : kind == ZQResourceFileTypeAudio ? QStringLiteral("soundTipIcon")
                                                                    : QString());
    item->setHoverImageName(QStringLiteral("addIcons"));
    // The block holds the record itself and not its index, so a click adds the right file even if
    // the list has changed order since, and it needs no pointer to this view.
    item->setClickBlock([record] { addToTrack(*record); });
    return item;
}

std::optional<JXGridModel> ZQMediaLibraryView::gridViewModelAtIndex(JXGridView*, int64_t index, int64_t) {
    // The empty model is made in place: GCC 12 takes the move of a temporary empty one for a read of the
    // pointers it does not hold (-Wmaybe-uninitialized in the sanitizer builds).
    if (index < 0 || index >= dataArray_.size()) return std::optional<JXGridModel>(std::in_place);
    return JXGridModel(dataArray_.at(index));
}

void ZQMediaLibraryView::gridViewWillHoverItemAtIndex(JXGridView*, std::optional<int64_t> index, int64_t) {
    // The pointer on a tile looks at its picture again (in the background): one saved over on disk since
    // the listing gets its cover and figures anew before the tip shows.
    if (index && *index >= 0 && *index < dataArray_.size())
        ZQReImageEntity::repairCoversLater({dataArray_.at(*index)});
}

// Takes new size and pixel figures into the listed pictures with the reported path; a notification
// without a file size is ignored. The loop goes on after a match, so a path listed twice is
// updated in both places. A picture whose tile is not shown has only its record updated, and its
// tip is built from that when the tile is next filled.
void ZQMediaLibraryView::picturesCoversMade(const QVariantMap& info) {
    if (!info.contains(ZQReImageEntity::kCoverFileSize)) return;
    const QString path = info.value(ZQReImageEntity::kCoverFilePath).toString();
    for (qsizetype i = 0; i < dataArray_.size(); ++i) {
        auto picture = std::dynamic_pointer_cast<ZQReImageEntity>(dataArray_.at(i));
        if (!picture || picture->filePath() != path) continue;
        picture->setFileSize(info.value(ZQReImageEntity::kCoverFileSize).toString());
        picture->setImagePix(info.value(ZQReImageEntity::kCoverImagePix).toString());
        auto* shown = gridView_->shownItem(int64_t(i));
        if (!shown) continue;
        // The old text must be read before the tip is replaced, since it tells whether the tip now
        // on screen belongs to this tile.
        const QString before = shown->toolTip();
        shown->setToolTip(tipOf(*picture));
        // A tip already showing the old figures under the pointer shows the new ones in its place.
        if (QToolTip::isVisible() && QToolTip::text() == before && shown->hovered())
            QToolTip::showText(QCursor::pos(), shown->toolTip(), shown);
    }
}

void ZQMediaLibraryView::gridViewDidDoubleClickItemAtIndex(JXGridView*, int64_t index, int64_t) {
    if (index < 0 || index >= dataArray_.size()) return;
    ZQAVBuilder::sharedInstance().player()->playWithPreViewSource(dataArray_.at(index)->filePath(), true);
}

// Keeps the indexes the menu was opened for, which the menu actions then work on. They are sorted
// so that actions for a single record take the topmost one: 7, 2, 5 becomes 2, 5, 7, and record 2
// is used.
void ZQMediaLibraryView::gridViewDidActivateContextMenuWithIndexes(JXGridView*, const std::vector<int64_t>& indexes,
                                                                   int64_t) {
    selectedSet_ = indexes;
    std::sort(selectedSet_.begin(), selectedSet_.end());
}

// Decides the track type from the path and not from the record's stored file type, then posts a
// notification, so this view needs no reference to whatever handles the track.
void ZQMediaLibraryView::addToTrack(const ZQResourceEntity& record) {
    const QString path = record.filePath();
    const ZQTrackType type = kit::StringExtension::isAudioType(path) ? ZQTrackType(3) : ZQTrackType(1);
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                   ZQTrackResourceInfo::withPath(type, path));
}

// ---- menus

void ZQMediaLibraryView::menuAction(MediaMenuEntry::Action action, ZQMenuItem* item) {
    using Action = MediaMenuEntry::Action;
    // The one exit for all four menus. Import, category and sort entries read their choice from
    // the item's tag, so those actions need a valid item; the record actions work on selectedSet_
    // and ignore it.
    switch (action) {
    case Action::AddToTrack: onAddToTrack(); break;
    case Action::Review: onReview(); break;
    case Action::Rename: onRename(); break;
    case Action::Delete: onDelete(); break;
    case Action::JumpFile: onJumpFile(); break;
    case Action::ShowInfo: onShowInfo(); break;
    case Action::ImportFile: onImportFile(item->tag()); break;
    case Action::SelectCategory: onSelectCategory(item); break;
    case Action::SelectFilter: onSelectFilter(item); break;
    case Action::SelectSortMethod: onSelectSortMethod(item); break;
    case Action::None: break;
    }
}

// The number of selected tiles decides which entries the menu offers. The handler checks its
// guarded pointer, as the menu may still call it after the view has gone.
ZQMenu* ZQMediaLibraryView::makeContextMenu() {
    MediaMenuLook look;
    const auto count = int64_t(gridView_->selection().selectedIndexes().size());
    ZQMenu* menu = MediaLibraryMenus::makeMenu(
        MediaLibraryMenus::contextEntries(count), look,
        [self = QPointer<ZQMediaLibraryView>(this)](MediaMenuEntry::Action action, ZQMenuItem* item) {
            if (self) self->menuAction(action, item);
        });
    shownMenu_ = menu;
    return menu;
}

void ZQMediaLibraryView::popMenu(ZQMenu* menu, ZQHoverButton* button, QPointF offset) {
    shownMenu_ = menu;
    menu->popMenuToView(button, offset, 1);
}

void ZQMediaLibraryView::onImportAction() {
    MediaMenuLook look;
    look.radius = 4;
    auto handler = [self = QPointer<ZQMediaLibraryView>(this)](MediaMenuEntry::Action action, ZQMenuItem* item) {
        if (self) self->menuAction(action, item);
    };
    popMenu(MediaLibraryMenus::makeMenu(MediaLibraryMenus::importEntries(), look, handler), importButton_,
            QPointF(30, 0));
}

void ZQMediaLibraryView::onCategoryAction() {
    MediaMenuLook look;
    look.radius = 0;
    look.background = darkGrey();
    look.titleColor = Qt::white;
    look.labelX = 0;
    auto handler = [self = QPointer<ZQMediaLibraryView>(this)](MediaMenuEntry::Action action, ZQMenuItem* item) {
        if (self) self->menuAction(action, item);
    };
    popMenu(MediaLibraryMenus::makeMenu(MediaLibraryMenus::kindEntries(), look, handler), categoryButton_,
            QPointF(0, 0));
}

// The menu is built anew on each click so that it reflects the current sort field and direction.
// Its offset is the button's width less the menu's: with a button of 28 and a menu of 150 that is
// -122, which brings the two right edges together.
void ZQMediaLibraryView::onFilterAction() {
    MediaMenuLook look;
    look.radius = 0;
    look.separatorColor = Qt::black;
    look.separatorWidth = 1;
    auto handler = [self = QPointer<ZQMediaLibraryView>(this)](MediaMenuEntry::Action action, ZQMenuItem* item) {
        if (self) self->menuAction(action, item);
    };
    ZQMenu* menu = MediaLibraryMenus::makeMenu(MediaLibraryMenus::sortEntries(sortType_, sortMethod_), look, handler);
    // The button sits at the panel's right edge: the menu opens leftwards from its right side.
    popMenu(menu, filterButton_, QPointF(filterButton_->width() - menu->sizeHint().width(), 0));
}

// The title is taken from the item, which already has it in the current language, and the tag
// becomes the category that later sorts and reloads use.
void ZQMediaLibraryView::onSelectCategory(ZQMenuItem* item) {
    categoryButton_->setTitle(item->title());
    category_ = item->tag();
    loadDataWithType(category_);
}

// Changes the sort field only; category and direction stay as they were and go into the same
// query.
void ZQMediaLibraryView::onSelectFilter(ZQMenuItem* item) {
    item->setIsSelected(true);
    sortType_ = item->tag();
    loadDataWithFilter(sortType_);
}

// Changes the direction only and repeats the query with the stored sort field.
void ZQMediaLibraryView::onSelectSortMethod(ZQMenuItem* item) {
    item->setIsSelected(true);
    sortMethod_ = item->tag();
    loadDataWithFilter(sortType_);
}

// ---- context menu actions

std::shared_ptr<ZQResourceEntity> ZQMediaLibraryView::firstSelectedRecord() const {
    // Indexes outside the list are passed over: with four records, a set of 5 alone gives null,
    // while 2 and 5 give record 2.
    for (int64_t index : selectedSet_)
        if (index >= 0 && index < dataArray_.size()) return dataArray_.at(index);
    return nullptr;
}

void ZQMediaLibraryView::onAddToTrack() {
    if (const auto record = firstSelectedRecord()) addToTrack(*record);
}

void ZQMediaLibraryView::onReview() {
    if (const auto record = firstSelectedRecord())
        ZQAVBuilder::sharedInstance().player()->playWithPreViewSource(record->filePath(), true);
}

// Only the first valid index is opened for editing, since one name is edited at a time. If its
// tile is not on show nothing happens, and the next index is not tried.
void ZQMediaLibraryView::onRename() {
    for (int64_t index : selectedSet_) {
        if (index < 0 || index >= dataArray_.size()) continue;
        if (auto* item = qobject_cast<JXGridViewItem*>(gridView_->shownItem(index))) item->setEditable(true);
        return;
    }
}

void ZQMediaLibraryView::onJumpFile() {
    if (const auto record = firstSelectedRecord()) ToolFile::showFileInFinder(record->filePath());
}

void ZQMediaLibraryView::onShowInfo() {
    if (const auto record = firstSelectedRecord()) ZQMediaInfoWindow::present(this, record);
}

void ZQMediaLibraryView::onDelete() {
    removeAt(selectedSet_);
}

// Works in two passes: the records are removed while the indexes still match the array, then the
// array shrinks from the highest index down. With 1 and 3 to go, taking out 3 first leaves 1 in
// place; the other way round, the old entry 4 would be lost in place of 3. Sorting and removing
// duplicates keeps an index given twice from taking out a neighbour.
void ZQMediaLibraryView::removeAt(const std::vector<int64_t>& indexes) {
    std::vector<int64_t> removed;
    for (int64_t index : indexes) {
        if (index < 0 || index >= dataArray_.size()) continue;
        MediaLibraryRemoval::removeRecord(*dataArray_.at(index));
        removed.push_back(index);
    }
    if (removed.empty()) return;
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) dataArray_.removeAt(*it);
    // The selection is held by index, and after the removal those indexes would point at other
    // records, so it is cleared before the grid reloads.
    gridView_->selection().deselectAllItems();
    gridView_->reloadData();
}

// Removes the first record with that path. It must return right after removeAt, which shortens the
// array this loop is walking.
void ZQMediaLibraryView::deleteLibary(const QString& path) {
    for (int64_t index = 0; index < dataArray_.size(); ++index) {
        if (dataArray_.at(index)->filePath() != path) continue;
        removeAt({index});
        return;
    }
}

// ---- imports

void ZQMediaLibraryView::onImportFile(int tag) {
    // Tag 0 opens a chooser for several files; any other tag opens one for a single folder.
    FileChooserRequest request(tag == 0 ? FileChooserMode::OpenFiles : FileChooserMode::OpenFolder);
    request.multipleSelection = tag == 0;
    request.parent = window();
    ZQAVEditTools::instance().setOpenWorkType(true);
    FileChooserService::instance().choose(
        request, [self = QPointer<ZQMediaLibraryView>(this), tag](const QStringList& paths) {
            if (!self || paths.isEmpty()) return;
            // For a folder, just the first returned path is used; for files, the whole list is.
            self->importPaths(tag == 0 ? paths : QStringList{paths.first()});
        });
}

void ZQMediaLibraryView::importPaths(const QStringList& paths) {
    // Folders give their visible files, in place; everything goes to one sheet.
    QVariantList files;
    for (const QString& path : paths) {
        if (kit::StringExtension::isDirPath(path)) {
            for (const QString& file : AppSettings::getAllFilesAtFolderPath(path)) files.append(file);
        } else {
            files.append(path);
        }
    }
    // Made without a parent and given its window by showForWindow. The handler is set before the
    // sheet is shown, so it is in place for the first report.
    auto* sheet = new ZQSourceImportController;
    sheet->setStoredPathsHandler([self = QPointer<ZQMediaLibraryView>(this)](const QStringList& stored) {
        // Carries its own guarded pointer and a copy of the paths, because the view may be
        // destroyed during the delay and the handler's argument is only a reference.
        core::MainQueue::after(kSelectDelay, [self, stored] {
            if (self) self->selectStoredEntries(stored);
        });
    });
    sheet->showForWindow(window(), files, {}, {});
}

// Selects each listed record whose path was stored. The set makes each lookup quick however many
// files were imported; paths that are not in the list have no effect.
void ZQMediaLibraryView::selectStoredEntries(const QStringList& storedPaths) {
    const QSet<QString> stored(storedPaths.begin(), storedPaths.end());
    for (int64_t index = 0; index < dataArray_.size(); ++index) {
        if (!stored.contains(dataArray_.at(index)->filePath())) continue;
        gridView_->selection().selectItem(index);
    }
}

// ---- drops

bool ZQMediaLibraryView::canTakeDrop(const QMimeData* data) const {
    // One usable path among the dragged ones is enough to accept the whole drag.
    return !ImportPathFilter::usableDropPaths(localPaths(data)).isEmpty();
}

// Tests the filtered paths but imports the unfiltered ones. Returns true once the import sheet has
// been started, so calling it is more than a check.
bool ZQMediaLibraryView::prepareForDragOperation(const QMimeData* data) {
    const QStringList dropped = localPaths(data);
    if (ImportPathFilter::usableDropPaths(dropped).isEmpty()) return false;
    // One sheet for the whole drop; it lists whatever among the dropped files it cannot take.
    importPaths(dropped);
    return true;
}

void ZQMediaLibraryView::dragEnterEvent(QDragEnterEvent* event) {
    if (canTakeDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Tests isSourceDraggingOut() as well, which dragEnterEvent does not, so a drag accepted on entry
// can still be refused while it moves over the panel.
void ZQMediaLibraryView::dragMoveEvent(QDragMoveEvent* event) {
    if (!AppSettings::isSourceDraggingOut() && canTakeDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ZQMediaLibraryView::dropEvent(QDropEvent* event) {
    // The dragging-out test has to come first: prepareForDragOperation already starts the import,
    // and the short circuit keeps it from running for a drag that is to be refused.
    if (AppSettings::isSourceDraggingOut() || !prepareForDragOperation(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
