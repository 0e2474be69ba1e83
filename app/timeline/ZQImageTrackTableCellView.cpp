/*
 * Supplies what a picture-in-picture row accepts, shows and offers in its menu, on top of the
 * shared clip row. For a drop, probeSeconds gives the length used to find a place, acceptDrop
 * checks the file, itemForDrop builds the item and didDrop does the follow-up work. The kind of
 * item made there decides which widget makeClipView returns, and that widget in turn decides which
 * entry menuEntriesFor adds and chooseMenuTag handles.
 */
#include "app/timeline/ZQImageTrackTableCellView.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/TrackDropRules.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/Asset.h"

namespace {

// A dropped picture lasts 4 s (2400/600), whatever the default duration.
constexpr int64_t kPictureUnits = 2400;

// The list holds lower-case names, so the extension is lowered before the lookup; the file's
// content is not looked at.
bool isPicture(const QString& path) {
    static const QStringList pictures = {"jpg", "jpeg", "png", "gif", "apng", "heic"};
    return pictures.contains(TrackDropRules::lowerExtension(path));
}

bool isVideo(const QString& path) {
    static const QStringList videos = {"mp4", "mov", "3gp"};
    return videos.contains(TrackDropRules::lowerExtension(path));
}

}  // namespace

ZQImageTrackTableCellView::ZQImageTrackTableCellView(QWidget* parent) : ZQClipRowCellView(parent) {
    setTrackType(ZQTrackTypePictureInPicture);
}

ZQBasicTrackView* ZQImageTrackTableCellView::makeClipView(const std::shared_ptr<ZQAVBaseItem>& item) {
    // Only video items become clip views; every other item is shown as a box. Either view is a
    // child of the row, which deletes it at the latest with itself.
    if (std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) {
        auto* clip = new ZQVideoTrackPreviewView(this);
        clip->setTrackType(trackType());
        clip->setSuperScrollView(superScrollView());
        clip->setImageTrack(true);
        clip->setTrackItem(item);
        return clip;
    }
    auto* box = new ZQWatermarkTrackView(this);
    box->setTrackItem(item);
    box->setTrackType(trackType());
    return box;
}

double ZQImageTrackTableCellView::probeSeconds(const QString& path) const {
    // A video is placed by its own length, so that it lands where it fits.
    if (isVideo(path)) {
        const double seconds = AppSettings::getMediaFileTime(QUrl::fromLocalFile(path));
        // A length that is not positive falls through to kProbeSeconds, the length pictures are
        // placed by as well.
        if (seconds > 0) return seconds;
    }
    return kProbeSeconds;
}

// Builds the same item for a preview as for the drop itself. Null means that no item can be made
// from the path: a video without a positive duration, or an extension in neither list.
std::shared_ptr<ZQAVBaseItem> ZQImageTrackTableCellView::itemForDrop(const QString& path,
                                                                     const media::Time& start,
                                                                     bool /*preview*/) const {
    if (isVideo(path)) {
        const auto asset = media::Asset::forUrl(path);
        // A file without media would make a clip of no length.
        if (!asset || !(asset->duration() > media::Time::zero())) return nullptr;
        // The first range is the part of the file used, from 0 to its full length; `start` is the
        // place on the timeline.
        return ZQAVVideoStackItem::create(
            QUrl::fromLocalFile(path), media::TimeRange::make(media::Time::make(0, 600), asset->duration()),
            start);
    }
    if (!isPicture(path)) return nullptr;
    auto item = ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(path), start);
    // The create call is given no length, so the duration is set here afterwards.
    item->setTimeRange(
        media::TimeRange::make(media::Time::make(0, 600), media::Time::make(kPictureUnits, 600)));
    return item;
}

bool ZQImageTrackTableCellView::acceptDrop(const QString& path) {
    return fileIsThere(path);
}

void ZQImageTrackTableCellView::didDrop(const std::shared_ptr<ZQAVBaseItem>& item, const QString& path) {
    // The model must already hold the dropped clip, because the end is read from its last item;
    // that item marks the track's end only while the list is in time order.
    if (std::dynamic_pointer_cast<ZQAVVideoStackItem>(item) && trackItem() &&
        !trackItem()->trackItems().isEmpty()) {
        // The timeline widens its column to the track's end.
        const auto& last = trackItem()->trackItems().last();
        // A last clip that starts at 12 s and lasts 5 s gives 17.
        const double end = last->startTime().seconds() + last->insertRange().duration.seconds();
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddVideoFile, {},
                                                       {{AppNotification::AddMaxTime, end}});
    }
    // Runs for pictures and videos alike, whether or not the notification was posted.
    AppSettings::importFileWithSourcePath(path);
}

QList<TimelineMenuEntry> ZQImageTrackTableCellView::menuEntriesFor(ZQBasicTrackView* view) const {
    QList<TimelineMenuEntry> entries = menuEntries();
    if (qobject_cast<ZQWatermarkTrackView*>(view)) {
        entries.append({AppSettings::GetAppLang(QStringLiteral("remove_motion")), kRemoveMotion});
    } else if (view) {
        const auto video = std::dynamic_pointer_cast<ZQAVVideoStackItem>(view->trackItem());
        TimelineMenuEntry mute{AppSettings::GetAppLang(QStringLiteral("mute")), kMute};
        // A clip view whose item is not a video still gets the entry, unticked, and choosing it
        // changes nothing.
        mute.ticked = video && video->muted();
        // After edit, before split.
        const auto split = std::find_if(entries.begin(), entries.end(),
                                        [](const TimelineMenuEntry& e) { return e.tag == kSplit; });
        // If the list has no split entry, the search ends at end() and the insert appends.
        entries.insert(split, mute);
    }
    return entries;
}

// Handles the two tags added in menuEntriesFor and returns, so the base class gets just the
// others. Both act on rightCheckDragView, which is checked for null and for its kind, so a tag
// that does not fit the clip is dropped quietly.
void ZQImageTrackTableCellView::chooseMenuTag(int tag) {
    if (tag == kRemoveMotion) {
        if (auto* box = qobject_cast<ZQWatermarkTrackView*>(rightCheckDragView())) box->removeMotion();
        return;
    }
    if (tag == kMute) {
        if (!rightCheckDragView()) return;
        // The item's volume follows: 0 muted, 1 otherwise.
        if (const auto video =
                std::dynamic_pointer_cast<ZQAVVideoStackItem>(rightCheckDragView()->trackItem())) {
            // The project is marked as changed only when there was a video to flip; the tick
            // follows the new state when the menu entries are next built.
            video->setMuted(!video->muted());
            ZQTrackManager::trackManager().setProjectChange(true);
        }
        return;
    }
    ZQClipRowCellView::chooseMenuTag(tag);
}
