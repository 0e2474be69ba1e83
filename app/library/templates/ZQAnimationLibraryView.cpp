/*
 * Shows animation clips in a grid, downloads those without a local file, and hands finished ones
 * to the track or the previewer. Cached clips fill the grid first, then refreshList() replaces
 * them with the loaded list. Download reports carry only a local path, so the panel finds the
 * affected items and clip by comparing paths. A strip above the grid shows the current status,
 * with a retry button whose effect depends on that status. Items are built from the clip's file
 * and the running downloads, so a reload brings them up to date.
 */
#include "app/library/templates/ZQAnimationLibraryView.h"

#include "app/controls/PlainToolTip.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/grid/GridThumbnailCache.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "frameworks/ZQCommonUtils/ZQWebrix.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>

namespace {

// Null when the item's model holds another kind of value, or a record that is not an animation
// clip; callers must check.
std::shared_ptr<ZQReAnimationEntity> clipOfItem(const JXGridViewItem* item) {
    const auto* record = std::get_if<std::shared_ptr<ZQMaterialEntity>>(&item->model());
    return record ? std::dynamic_pointer_cast<ZQReAnimationEntity>(*record) : nullptr;
}

constexpr int kStatusHeight = 56;

}  // namespace

// The report block may capture `this` because downloads_ is a member and drops reports once it is
// destroyed. The status strip is built before setupUI(), which starts a list load whose answer
// uses the strip's widgets.
ZQAnimationLibraryView::ZQAnimationLibraryView(QWidget* parent)
    : ZQLibraryGridPanel(parent),
      downloads_([this](const QString& path, double progress, bool finished, const core::Error& error) {
          downloadReported(path, progress, finished, error);
      }) {
    observe(GridThumbnailCache::kImageReady, [this](const core::Notification& n) {
        thumbnailArrived(n.userInfo.value(GridThumbnailCache::kUrlKey).toString());
    });
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { showStatusText(); });
    setupStatusView();
    setupUI();
}

void ZQAnimationLibraryView::setupStatusView() {
    statusView_ = new QWidget(this);
    statusView_->setObjectName(QStringLiteral("statusView"));
    // A dark strip of its own, so the light text reads over any side bar.
    statusView_->setAutoFillBackground(true);
    QPalette strip = statusView_->palette();
    strip.setColor(QPalette::Window, QColor(52, 52, 52));
    statusView_->setPalette(strip);
    statusField_ = new QLabel(statusView_);
    statusField_->setObjectName(QStringLiteral("statusField"));
    statusField_->setTextFormat(Qt::PlainText);
    statusField_->setWordWrap(true);
    statusField_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = statusField_->palette();
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    statusField_->setPalette(palette);
    retryButton_ = new ZQHoverButton(statusView_);
    retryButton_->setObjectName(QStringLiteral("retryButton"));
    retryButton_->setHasBorder(true);
    retryButton_->setBorderColor(QColor(98, 163, 223));
    retryButton_->setBorderLineWith(1);
    retryButton_->setBorderRadius(4);
    retryButton_->setTitleColor(Qt::white);
    retryButton_->setTitleHoverColor(QColor(92, 159, 228));
    retryButton_->setTitleDownColor(QColor(92, 159, 228));
    connect(retryButton_, &QAbstractButton::clicked, this, &ZQAnimationLibraryView::onRetry);
    statusView_->hide();
}

void ZQAnimationLibraryView::resizeEvent(QResizeEvent* event) {
    ZQLibraryGridPanel::resizeEvent(event);
    layoutStatus();
}

void ZQAnimationLibraryView::layoutStatus() {
    // Whether the line is set to show, not whether it shows now: the panel may be hidden behind another tab.
    const int top = statusView_->isHidden() ? 0 : kStatusHeight;
    // For a panel 300 wide the text spans x 12 to 200 and the button 208 to 288, leaving 12 at the
    // right; the button's top is (56 - 28) / 2 = 14. The lower bounds of 0 keep a very small panel
    // from asking for negative sizes.
    statusView_->setGeometry(0, 0, width(), kStatusHeight);
    statusField_->setGeometry(12, 4, std::max(0, width() - 12 - 8 - 80 - 12), kStatusHeight - 8);
    retryButton_->setGeometry(width() - 12 - 80, (kStatusHeight - 28) / 2, 80, 28);
    scrollView()->setGeometry(0, top, width(), std::max(0, height() - top));
}

// The order matters: layoutStatus() reads the strip's visibility to place the grid, so that is set
// first. For kDownloadFailed, failedClip_ must already be set, because the text names it.
void ZQAnimationLibraryView::showStatus(Status status) {
    status_ = status;
    statusView_->setVisible(status != Status::kNone);
    showStatusText();
    layoutStatus();
}

// Builds the text from status_ alone, so a language change can call it again without altering the
// status or the layout.
void ZQAnimationLibraryView::showStatusText() {
    QString text;
    switch (status_) {
    case Status::kNone: break;
    case Status::kNoService: text = AppSettings::GetAppLang(QStringLiteral("dlc_no_service")); break;
    case Status::kUnreachable: text = AppSettings::GetAppLang(QStringLiteral("dlc_unreachable")); break;
    case Status::kDownloadFailed:
        text = AppSettings::GetAppLang(QStringLiteral("dlc_download_failed"))
                   .arg(failedClip_ ? failedClip_->sourceName() : QString());
        break;
    }
    statusField_->setText(text);
    retryButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("retry")));
}

void ZQAnimationLibraryView::refreshList() {
    // The answer may come after the panel is gone; the guarded pointer is then null and both
    // blocks do nothing.
    QPointer<ZQAnimationLibraryView> panel(this);
    ZQPlistHelper::instance().loadAnimationValueWithBlock(
        [panel](const ZQPlistHelper::AnimationList& clips) {
            if (!panel) return;
            // Only the two list states are cleared by a loaded list. A failed download is not
            // cured by it, so that message and its retry stay.
            if (panel->status_ == Status::kNoService || panel->status_ == Status::kUnreachable)
                panel->showStatus(Status::kNone);
            panel->replaceClips(clips);
        },
        [panel](const core::Error& error) {
            if (panel) panel->refreshFailed(error);
        });
}

void ZQAnimationLibraryView::refreshFailed(const core::Error& error) {
    // A download failure on show stays until it is retried; the list's state is said otherwise.
    const bool noAddress = error.domain == ZQWebrix::errorDomain() && error.code == ZQWebrix::kBadAddress;
    showStatus(noAddress ? Status::kNoService : Status::kUnreachable);
}

void ZQAnimationLibraryView::onRetry() {
    if (status_ == Status::kDownloadFailed) {
        // A copy, so the clip stays in hand even if a report reassigns failedClip_ while the
        // download is being started.
        const auto clip = failedClip_;
        showStatus(Status::kNone);
        // The file may have arrived since the failure, in which case clearing the message is
        // enough.
        if (clip && !clip->checkLocalFile()) downloadClip(clip);
        return;
    }
    refreshList();
}

void ZQAnimationLibraryView::setupUI() {
    setColor(Qt::transparent);
    // The panel's data array holds the base record type, so the clips are copied into a list of
    // that type; the records themselves stay shared.
    QList<std::shared_ptr<ZQMaterialEntity>> cached;
    for (const auto& clip : ZQPlistHelper::instance().animationArray()) cached.append(clip);
    setDataArray(cached);
    refreshList();
    initGrid();
}

void ZQAnimationLibraryView::replaceClips(const QList<std::shared_ptr<ZQReAnimationEntity>>& clips) {
    QList<std::shared_ptr<ZQMaterialEntity>> records;
    for (const auto& clip : clips) records.append(clip);
    // The data goes in before the reload, because the grid then asks for items by index into this
    // array.
    setDataArray(records);
    gridView()->reloadData();
}

QString ZQAnimationLibraryView::tooltipForClip(const ZQReAnimationEntity& clip) {
    // The three texts are filled in by one arg() call, so a "%2" inside a clip's name is left as
    // it is. Blanks are removed from the joined text, not just the size: "My Clip", "3 MB", "mp4"
    // become "MyClip", "3MB", "mp4" on three lines.
    return QStringLiteral("%1\n%2\n%3")
        .arg(clip.sourceName(), clip.videoSize(), clip.videoFormat())
        .remove(QLatin1Char(' '));
}

std::shared_ptr<ZQReAnimationEntity> ZQAnimationLibraryView::clipAt(int64_t index) const {
    return std::dynamic_pointer_cast<ZQReAnimationEntity>(recordAt(index));
}

// A dequeued item may still show another clip's state, so the corner image, hover image,
// selectability and progress are set in either case, also when the value is just the cleared one.
JXGridViewItemBase* ZQAnimationLibraryView::gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t) {
    JXGridViewItem* item = dequeueItem(grid, index);
    const std::shared_ptr<ZQReAnimationEntity> clip = clipAt(index);
    if (!clip) return item;
    item->setToolTip(PlainToolTip::of(tooltipForClip(*clip)));
    item->setItemTitle(clip->sourceName());
    // When the picture comes in later, thumbnailArrived() sets it on the items then visible.
    item->setItemImage(GridThumbnailCache::shared().imageForUrl(clip->smallThumbnailPath()));
    item->setNeedDownLoad(true);
    if (clip->checkLocalFile()) {
        item->setHoverImageName(QStringLiteral("addIcons"));
        item->setRightCornerImageName(QString());
    } else {
        item->setRightCornerImageName(QStringLiteral("fillterDownLoad"));
        item->setHoverImageName(QStringLiteral("fillterDownloading"));
    }
    // The block holds the clip itself, not its index, so the button still acts on the clip it was
    // drawn for after the list is replaced.
    item->setClickBlock([this, clip] { centerButtonClicked(clip); });
    item->setSelectable(true);
    // A view shown again while its clip downloads keeps showing that download.
    const QString path = clip->previewPath();
    if (downloads_.isDownloading(path)) {
        item->setSelectable(false);
        item->setProgress(float(downloads_.progress(path)));
    } else {
        item->clearProgress();
    }
    return item;
}

void ZQAnimationLibraryView::addToTrack(const ZQReAnimationEntity& clip) const {
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, QVariant(),
                                                   ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, clip.previewPath()));
}

// The file is looked for at the click, not taken from the icon drawn earlier, so a clip that has
// arrived since is added instead of fetched again.
void ZQAnimationLibraryView::centerButtonClicked(const std::shared_ptr<ZQReAnimationEntity>& clip) {
    if (clip->checkLocalFile()) {
        addToTrack(*clip);
    } else {
        downloadClip(clip);
    }
}

// False for a null clip and when downloads_ refuses the start, for example because the same file
// is already on its way. Only visible items are locked here; one scrolled into view later gets its
// lock from gridViewItemAtIndexInSection().
bool ZQAnimationLibraryView::downloadClip(const std::shared_ptr<ZQReAnimationEntity>& clip) {
    if (!clip || !downloads_.start(*clip)) return false;
    for (JXGridViewItem* item : shownItemsOfClip(clip->previewPath())) item->setSelectable(false);
    return true;
}

// Handles three cases in order: an error ends the download even if `finished` is set, then
// success, then plain progress. By the time of a final report downloads_ has already dropped the
// path, so rebuilt items no longer show it as running.
void ZQAnimationLibraryView::downloadReported(const QString& path, double progress, bool finished,
                                              const core::Error& error) {
    const QList<JXGridViewItem*> items = shownItemsOfClip(path);
    if (!error.isNull()) {
        for (JXGridViewItem* item : items) {
            item->clearProgress();
            item->setSelectable(true);
            item->setNeedDownLoad(true);
        }
        // Looked up afresh in the current list, which may have been replaced during the download.
        // If no clip there has this path, failedClip_ stays null and no message is shown.
        failedClip_ = nullptr;
        for (const auto& record : dataArray()) {
            auto clip = std::dynamic_pointer_cast<ZQReAnimationEntity>(record);
            if (clip && clip->previewPath() == path) failedClip_ = clip;
        }
        if (failedClip_) showStatus(Status::kDownloadFailed);
        return;
    }
    if (finished) {
        for (JXGridViewItem* item : items) {
            item->clearProgress();
            item->setSelectable(true);
        }
        // Only success of the very clip named in the message clears it; another clip finishing
        // leaves it on show.
        if (status_ == Status::kDownloadFailed && failedClip_ && failedClip_->previewPath() == path)
            showStatus(Status::kNone);
        // Rebuilding the items makes them check the local file again, which swaps the download
        // icons for the add icon.
        gridView()->reloadData();
        return;
    }
    for (JXGridViewItem* item : items) item->setProgress(float(progress));
}

// Matches by path rather than index, since indexes may shift when the list is replaced. Several
// items can share one path, and items outside the visible range are not returned.
QList<JXGridViewItem*> ZQAnimationLibraryView::shownItemsOfClip(const QString& path) const {
    QList<JXGridViewItem*> items;
    for (int64_t index : gridView()->indexesForVisibleItems()) {
        auto* item = qobject_cast<JXGridViewItem*>(gridView()->shownItem(index));
        const auto clip = item ? clipOfItem(item) : nullptr;
        if (clip && clip->previewPath() == path) items.append(item);
    }
    return items;
}

void ZQAnimationLibraryView::thumbnailArrived(const QString& url) {
    // An empty address would otherwise match clips that have no thumbnail address.
    if (url.isEmpty()) return;
    for (int64_t index : gridView()->indexesForVisibleItems()) {
        auto* item = qobject_cast<JXGridViewItem*>(gridView()->shownItem(index));
        const auto clip = item ? clipOfItem(item) : nullptr;
        // The search goes on after a match, as several clips may use the same thumbnail.
        if (!clip || clip->smallThumbnailPath() != url) continue;
        item->setItemImage(GridThumbnailCache::shared().imageForUrl(url));
        item->update();
    }
}

void ZQAnimationLibraryView::gridViewDidSelectItemAtIndex(JXGridView*, int64_t index, int64_t) {
    // The clip of the index just selected, whatever else the selection holds.
    const auto clip = clipAt(index);
    // Selecting a clip is enough to fetch it. Selecting it again while it downloads has no effect,
    // because downloads_ refuses the second start.
    if (clip && !clip->checkLocalFile()) downloadClip(clip);
}

void ZQAnimationLibraryView::onAddToTrack() {
    // Acts on the first selected record only; with none, or one of another type, the cast gives
    // null and nothing is posted.
    if (const auto clip = std::dynamic_pointer_cast<ZQReAnimationEntity>(firstSelectedRecord())) addToTrack(*clip);
}

void ZQAnimationLibraryView::onReview() {
    if (const auto clip = std::dynamic_pointer_cast<ZQReAnimationEntity>(firstSelectedRecord()))
        previewer().playWithPreViewSource(clip->previewPath(), true);
}

void ZQAnimationLibraryView::gridViewDidDoubleClickItemAtIndex(JXGridView*, int64_t index, int64_t) {
    // Uses the index that was double-clicked, whereas onReview() goes by the selection.
    if (const auto clip = clipAt(index)) previewer().playWithPreViewSource(clip->previewPath(), true);
}
