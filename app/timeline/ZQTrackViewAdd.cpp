// ZQTrackView: adding media files and library items — the track of the type, the place on it, the engine
// item, the hand-off to the builder, the delayed selection and the table update.
#include "app/timeline/ZQTrackView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Utils/Category/StringExtension.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReOverLayerEntity.h"
#include "app/library/ZQReTextEntity.h"
#include "app/library/ZQReTransitionEntity.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/AddPlacement.h"
#include "app/timeline/TrackDropRules.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZoomRules.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"
#include "platform/media/Asset.h"

namespace {

// Takes the reason for a refusal, so each early return in the two add paths leaves a line in the
// system log.
void logRefused(const QString& what) {
    core::SystemLog::warning(QStringLiteral("timeline: nothing added: %1").arg(what));
}

// Both add paths post this only once their early checks have passed, so a request turned down by
// those checks leaves the current selection alone.
void postCancelSelection() {
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected);
}

// Collects the ranges by value in track order, skipping null entries, for the gap search to work
// on.
QList<media::TimeRange> insertRanges(const ZQTrackModel& track) {
    QList<media::TimeRange> ranges;
    for (const auto& item : track.trackItems())
        if (item) ranges.append(item->insertRange());
    return ranges;
}

// A stretch of fixed length that starts at source time zero, for filter and overlay clips, which
// have no media file to take a length from.
media::TimeRange templateRange() {
    return media::TimeRange::make(
        media::Time::make(0, media::kDefaultTimescale),
        media::Time::make(AddPlacement::kTemplateDurationUnits, media::kDefaultTimescale));
}

// The whole file, for the clips that keep all of it.
media::TimeRange wholeFile(const QUrl& url) {
    // A file that cannot be opened as an asset yields a range of zero length rather than an error.
    const auto asset = media::Asset::forUrl(url.toLocalFile());
    return media::TimeRange::make(media::Time::make(0, media::kDefaultTimescale),
                                  asset ? asset->duration() : media::Time::zero());
}

}  // namespace

// Only an add that put something on the timeline changes the project and offers the export.
void ZQTrackView::markAdded() {
    ZQTrackManager::trackManager().setProjectChange(true);
    trackExportBtn_->setEnabledToAlpha(true);
}

// Splits a request by its type code: codes up to audio name a file by path, the later ones name a
// catalogue template by index. Each branch checks that its resource exists before handing over, so
// a stale request ends here without touching the tracks.
void ZQTrackView::addToTrack(const QVariantMap& info) {
    bool ok = false;
    const qint64 type = info.value(ZQTrackResourceInfo::kResourceType).toLongLong(&ok);
    // A missing or non-numeric type converts to 0, so the ok flag is tested as well as the code
    // itself.
    if (!ok || !isTrackTypeCode(type)) {
        logRefused(QStringLiteral("unknown resource type %1")
                       .arg(info.value(ZQTrackResourceInfo::kResourceType).toString()));
        return;
    }
    if (type <= ZQTrackTypeAudio) {
        const QString path = info.value(ZQTrackResourceInfo::kResourcePath).toString();
        if (!TrackDropRules::isRegularFile(path)) {
            showMissingFile(path);
            return;
        }
        addTrackUrl(QUrl::fromLocalFile(path), uint32_t(type));
        return;
    }
    const qint64 index = info.value(ZQTrackResourceInfo::kResourceIndex).toLongLong(&ok);
    // The ok flag is tested first because a failed conversion also gives 0, which would otherwise
    // be looked up as a template index.
    if (!ok || !ZQPlistHelper::instance().getItemWithType(uint64_t(type), index)) {
        logRefused(QStringLiteral("no template %1 of type %2").arg(index).arg(type));
        return;
    }
    addsubTrakWithIndex(index, uint32_t(type));
}

// Returns the first track of the type, or makes one when there is none. The caller gets the row in
// both cases, and needs the made flag to choose between inserting and reloading a table row, and
// to take the track back if no clip comes of it.
std::shared_ptr<ZQTrackModel> ZQTrackView::trackForType(uint32_t type, int& row, bool& made) {
    auto& tracks = ZQTrackManager::trackManager().tracklists();
    for (int i = 0; i < tracks.size(); ++i) {
        if (tracks[i] && tracks[i]->trackType() == type) {
            row = i;
            made = false;
            return tracks[i];
        }
    }
    // A new track goes directly below the first one, or to row 0 when the list is empty. With
    // three tracks, min(1, 3) gives row 1, and the old rows 1 and 2 become 2 and 3, which is why
    // the indexes are renewed afterwards.
    row = std::min<int>(1, int(tracks.size()));
    made = true;
    auto track = ZQTrackModel::create(type, row);
    tracks.insert(row, track);
    ZQTrackManager::reloadIndex();
    return track;
}

// Takes back a track that trackForType has just made. The row is only right while nothing else has
// changed the list in between; no table row exists for it yet, so the table needs no update.
void ZQTrackView::undoMadeTrack(int row) {
    auto& tracks = ZQTrackManager::trackManager().tracklists();
    if (row >= 0 && row < tracks.size()) tracks.removeAt(row);
    ZQTrackManager::reloadIndex();
}

void ZQTrackView::fileNewItem(const std::shared_ptr<ZQTrackModel>& track,
                              const std::shared_ptr<ZQAVBaseItem>& item, qsizetype index, bool builderFirst) {
    // The flag sets whether the builder receives the clip before it joins the track or after, when
    // it is already in the list and marked selected. Main-track clips go to the builder first, all
    // others join their track first.
    auto& builder = ZQAVBuilder::sharedInstance();
    if (builderFirst) builder.addAsset(item);
    // The clamp keeps the insert within the list: index 5 on a track of three clips appends at 3.
    track->trackItems().insert(std::clamp<qsizetype>(index, 0, track->trackItems().size()), item);
    item->setSelected(true);
    if (!builderFirst) builder.addAsset(item);
}

void ZQTrackView::selectLater(const std::shared_ptr<ZQAVBaseItem>& item, double delay) {
    // The lambda holds its own shared pointer, so the clip stays alive until the delay has run
    // out, even if it was removed from its track meanwhile; in that case nothing is selected.
    afterDelay(delay, [item](ZQTrackView* view) {
        // Only while the clip is still in the open project: another project opened meanwhile keeps its
        // own (empty) selection.
        for (const auto& track : ZQTrackManager::trackManager().tracklists())
            if (track && track->trackItems().contains(item)) {
                view->setSelectedItem(item);
                return;
            }
    });
}

void ZQTrackView::addTrackUrl(const QUrl& url, uint32_t type) {
    const QString path = url.toLocalFile();
    // The range test relies on the file types being numbered consecutively from video to audio.
    if (type < ZQTrackTypeVideo || type > ZQTrackTypeAudio) {
        logRefused(QStringLiteral("a file cannot go on a track of type %1").arg(type));
        return;
    }
    // Checked here again because this method can also be called without going through addToTrack.
    if (!TrackDropRules::isRegularFile(path)) {
        showMissingFile(path);
        return;
    }
    // On an audio track a file never counts as a picture, whatever its name, so it must show a
    // real duration below.
    const bool picture = type != ZQTrackTypeAudio && StringExtension::isImageType(url.toString());
    // A file that holds no media would make a clip of no length.
    const double fileSeconds = picture ? 0.0 : AppSettings::getMediaFileTime(url);
    // Written as a negated comparison so that a NaN duration is refused along with zero and
    // negative ones.
    if (!picture && !(fileSeconds > 0)) {
        logRefused(QStringLiteral("no media in %1").arg(path));
        return;
    }
    postCancelSelection();

    int row = 0;
    bool made = false;
    // The track may be created here before it is known whether a clip can be made, hence the undo
    // further down.
    const auto track = trackForType(type, row, made);
    std::shared_ptr<ZQAVBaseItem> item;
    if (type == ZQTrackTypeVideo) {
        const auto& items = track->trackItems();
        // An empty track is handled apart because last() must not be called on an empty list.
        // Otherwise the place is worked out from the clip count and the last clip's start and
        // duration.
        const auto place = items.isEmpty()
                               ? AddPlacement::onMainTrack(0, {}, {})
                               : AddPlacement::onMainTrack(items.size(), items.last()->startTime(),
                                                           items.last()->timeRange().duration);
        if (picture)
            item = ZQAVPhotoItem::create(url, place.start);
        else
            item = ZQAVVideoItem::create(url, place.start);
        if (item) fileNewItem(track, item, place.index, true);
    } else {
        // Off the main track the clip goes by the gaps between existing clips, with a threshold
        // that depends on the type, on whether it is a picture and on the file's length in
        // seconds.
        const auto place =
            AddPlacement::byGap(ZQTrackType(type), insertRanges(*track),
                                AddPlacement::gapThreshold(ZQTrackType(type), picture, fileSeconds));
        if (type == ZQTrackTypePictureInPicture)
            item = picture ? std::shared_ptr<ZQAVBaseItem>(ZQAVPhotoLayerItem::create(url, place.start))
                           : std::shared_ptr<ZQAVBaseItem>(
                                 ZQAVVideoStackItem::create(url, wholeFile(url), place.start));
        else
            item = ZQAVAudioItem::create(url, place.start);
        if (item) fileNewItem(track, item, place.index, false);
        // The engine may file the new sound on a track of its own: a muted row keeps all its clips silent.
        if (item && track->Mute()) ZQImageTableCellView::applyMute(*track);
    }
    // Nothing has been filed yet at this point, so dropping a track made for this clip restores
    // the list.
    if (!item) {
        if (made) undoMadeTrack(row);
        logRefused(QStringLiteral("no clip could be made of %1").arg(path));
        return;
    }
    markAdded();
    selectLater(item, kSelectDelay);

    if (made) insertRowAtIndex(row);
    // The track's end after the add decides whether the time column must change. If it does, the
    // full reload also redraws this row; if not, only a row that was already there needs
    // reloading, as an inserted one is new.
    const auto column = ZoomRules::columnAfterAdd(trackEnd(*track).value_or(0), timeScale_, totalTime_);
    if (column) {
        applyColumn(column->totalTime, column->width);
        reloadData();
    } else if (!made) {
        reloadRow(row);
    }
}

void ZQTrackView::addsubTrakWithIndex(int64_t index, uint32_t type) {
    const auto entity = ZQPlistHelper::instance().getItemWithType(type, index);
    if (!entity) {
        logRefused(QStringLiteral("no template %1 of type %2").arg(index).arg(type));
        return;
    }
    // A transition is not a clip of its own: it changes the selected main clip. This branch
    // therefore returns before the selection is cancelled and before any track is looked up or
    // made.
    if (type == ZQTrackTypeTransition) {
        // The cast of an empty selection gives null too, so having no selection and having another
        // kind of clip selected are refused alike.
        const auto main = std::dynamic_pointer_cast<ZQAVMainItem>(selectedItem_);
        const auto transition = std::dynamic_pointer_cast<ZQReTransitionEntity>(entity);
        if (!main || !transition) {
            logRefused(QStringLiteral("a transition needs a selected main clip"));
            return;
        }
        main->updateTransitionType(transition->transitionType());
        markAdded();
        reloadRow(0);
        return;
    }

    postCancelSelection();
    int row = 0;
    bool made = false;
    const auto track = trackForType(type, row, made);
    // Templates have no file, so the threshold is asked for with no picture and a length of 0.
    const auto place = AddPlacement::byGap(ZQTrackType(type), insertRanges(*track),
                                           AddPlacement::gapThreshold(ZQTrackType(type), false, 0));
    std::shared_ptr<ZQAVBaseItem> item;
    // The entity's class and the requested type must agree. A mismatch leaves the item null and
    // ends in the refusal below.
    if (const auto text = std::dynamic_pointer_cast<ZQReTextEntity>(entity);
        text && type == ZQTrackTypeText) {
        item =
            ZQAVRichTextItem::create(text->title(), text->textBgImageName(), text->textArray(), place.start);
    } else if (const auto filter = std::dynamic_pointer_cast<ZQReFilterEntity>(entity);
               filter && type == ZQTrackTypeFilter) {
        item = ZQAVFilterItem::create(filter->title(), filter->filterType(), place.start);
        // The factory is given only the start, so the length is set separately, before the clip is
        // filed and handed to the builder.
        if (item) item->setTimeRange(templateRange());
    } else if (const auto overlay = std::dynamic_pointer_cast<ZQReOverLayerEntity>(entity);
               overlay && type == ZQTrackTypeOverlay) {
        item = ZQAVOverLayerItem::create(overlay->sourceName(), place.start);
        if (item) item->setTimeRange(templateRange());
    }
    if (!item) {
        if (made) undoMadeTrack(row);
        logRefused(QStringLiteral("template %1 of type %2 makes no clip").arg(index).arg(type));
        return;
    }
    fileNewItem(track, item, place.index, false);
    markAdded();
    // Overlays are selected after a delay of their own.
    selectLater(item, type == ZQTrackTypeOverlay ? kSelectOverlayDelay : kSelectDelay);

    if (made)
        insertRowAtIndex(row);
    else
        reloadRow(row);
    // Runs after the row update, so a newly inserted row is already in the table when the column
    // changes.
    if (const auto column = ZoomRules::columnAfterAdd(trackEnd(*track).value_or(0), timeScale_, totalTime_))
        applyColumn(column->totalTime, column->width);
}
