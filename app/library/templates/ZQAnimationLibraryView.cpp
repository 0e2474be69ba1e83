#include "app/library/templates/ZQAnimationLibraryView.h"

#include "app/library/ZQPlistHelper.h"
#include "app/library/grid/GridThumbnailCache.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"

#include <QPointer>

namespace {

std::shared_ptr<ZQReAnimationEntity> clipOfItem(const JXGridViewItem* item) {
    const auto* record = std::get_if<std::shared_ptr<ZQMaterialEntity>>(&item->model());
    return record ? std::dynamic_pointer_cast<ZQReAnimationEntity>(*record) : nullptr;
}

}  // namespace

ZQAnimationLibraryView::ZQAnimationLibraryView(QWidget* parent)
    : ZQLibraryGridPanel(parent),
      downloads_([this](const QString& path, double progress, bool finished, const core::Error& error) {
          downloadReported(path, progress, finished, error);
      }) {
    observe(GridThumbnailCache::kImageReady, [this](const core::Notification& n) {
        thumbnailArrived(n.userInfo.value(GridThumbnailCache::kUrlKey).toString());
    });
    setupUI();
}

void ZQAnimationLibraryView::setupUI() {
    setColor(Qt::transparent);
    QList<std::shared_ptr<ZQMaterialEntity>> cached;
    for (const auto& clip : ZQPlistHelper::instance().animationArray()) cached.append(clip);
    setDataArray(cached);
    QPointer<ZQAnimationLibraryView> panel(this);
    ZQPlistHelper::instance().loadAnimationValueWithBlock([panel](const ZQPlistHelper::AnimationList& clips) {
        if (panel) panel->replaceClips(clips);
    });
    initGrid();
}

void ZQAnimationLibraryView::replaceClips(const QList<std::shared_ptr<ZQReAnimationEntity>>& clips) {
    QList<std::shared_ptr<ZQMaterialEntity>> records;
    for (const auto& clip : clips) records.append(clip);
    setDataArray(records);
    gridView()->reloadData();
}

QString ZQAnimationLibraryView::tooltipForClip(const ZQReAnimationEntity& clip) {
    return QStringLiteral("%1\n%2\n%3")
        .arg(clip.sourceName(), clip.videoSize(), clip.videoFormat())
        .remove(QLatin1Char(' '));
}

std::shared_ptr<ZQReAnimationEntity> ZQAnimationLibraryView::clipAt(int64_t index) const {
    return std::dynamic_pointer_cast<ZQReAnimationEntity>(recordAt(index));
}

JXGridViewItemBase* ZQAnimationLibraryView::gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t) {
    JXGridViewItem* item = dequeueItem(grid, index);
    const std::shared_ptr<ZQReAnimationEntity> clip = clipAt(index);
    if (!clip) return item;
    item->setToolTip(tooltipForClip(*clip));
    item->setItemTitle(clip->sourceName());
    item->setItemImage(GridThumbnailCache::shared().imageForUrl(clip->smallThumbnailPath()));
    item->setNeedDownLoad(true);
    if (clip->checkLocalFile()) {
        item->setHoverImageName(QStringLiteral("addIcons"));
        item->setRightCornerImageName(QString());
    } else {
        item->setRightCornerImageName(QStringLiteral("fillterDownLoad"));
        item->setHoverImageName(QStringLiteral("fillterDownloading"));
    }
    item->setClickBlock([this, clip] { centerButtonClicked(clip); });
    item->setSelectable(true);
    // A view shown again while its clip downloads keeps showing that download.
    const QString path = clip->previewPath();
    if (downloads_.isDownloading(path)) {
        item->setSelectable(false);
        item->setProgress(float(downloads_.progress(path)));
    }
    return item;
}

void ZQAnimationLibraryView::addToTrack(const ZQReAnimationEntity& clip) const {
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, QVariant(),
                                                   ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, clip.previewPath()));
}

void ZQAnimationLibraryView::centerButtonClicked(const std::shared_ptr<ZQReAnimationEntity>& clip) {
    if (clip->checkLocalFile()) {
        addToTrack(*clip);
    } else {
        downloadClip(clip);
    }
}

bool ZQAnimationLibraryView::downloadClip(const std::shared_ptr<ZQReAnimationEntity>& clip) {
    if (!clip || !downloads_.start(*clip)) return false;
    for (JXGridViewItem* item : shownItemsOfClip(clip->previewPath())) item->setSelectable(false);
    return true;
}

void ZQAnimationLibraryView::downloadReported(const QString& path, double progress, bool finished,
                                              const core::Error& error) {
    const QList<JXGridViewItem*> items = shownItemsOfClip(path);
    if (!error.isNull()) {
        for (JXGridViewItem* item : items) {
            item->setSelectable(true);
            item->setNeedDownLoad(true);
        }
        return;
    }
    for (JXGridViewItem* item : items) item->setProgress(float(progress));
    if (finished) {
        for (JXGridViewItem* item : items) item->setSelectable(true);
        gridView()->reloadData();
    }
}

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
    if (url.isEmpty()) return;
    for (int64_t index : gridView()->indexesForVisibleItems()) {
        auto* item = qobject_cast<JXGridViewItem*>(gridView()->shownItem(index));
        const auto clip = item ? clipOfItem(item) : nullptr;
        if (!clip || clip->smallThumbnailPath() != url) continue;
        item->setItemImage(GridThumbnailCache::shared().imageForUrl(url));
        item->update();
    }
}

void ZQAnimationLibraryView::gridViewDidSelectItemAtIndex(JXGridView*, int64_t index, int64_t) {
    // The clip of the index just selected, whatever else the selection holds.
    const auto clip = clipAt(index);
    if (clip && !clip->checkLocalFile()) downloadClip(clip);
}

void ZQAnimationLibraryView::onAddToTrack() {
    if (const auto clip = std::dynamic_pointer_cast<ZQReAnimationEntity>(firstSelectedRecord())) addToTrack(*clip);
}

void ZQAnimationLibraryView::onReview() {
    if (const auto clip = std::dynamic_pointer_cast<ZQReAnimationEntity>(firstSelectedRecord()))
        previewer().playWithPreViewSource(clip->previewPath(), true);
}

void ZQAnimationLibraryView::gridViewDidDoubleClickItemAtIndex(JXGridView*, int64_t index, int64_t) {
    if (const auto clip = clipAt(index)) previewer().playWithPreViewSource(clip->previewPath(), true);
}
