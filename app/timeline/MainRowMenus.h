// MainRowMenus — the context menus of the main row's clips, as entries (TimelineMenuEntry): the video-clip
// menu (copy, paste | edit, mute with its tick, split, audio detach | delete) and the picture-clip menu
// (copy, paste | edit, split | delete, remove motion, enabled only for a picture with motion). Copy, paste,
// edit, split and delete are the clip rows' own entries (ZQClipRowCellView::menuEntries), with their tags.
// Pure functions; main thread only (the titles come from the language tables).
#pragma once

#include "app/timeline/TimelineLook.h"
#include "app/timeline/ZQClipRowCellView.h"

#include <QList>

namespace MainRowMenus {

// What an entry does, carried as its tag.
enum Command {
    kCopy = ZQClipRowCellView::kCopy,
    kPaste = ZQClipRowCellView::kPaste,
    kEdit = ZQClipRowCellView::kEdit,
    kSplit = ZQClipRowCellView::kSplit,
    kDelete = ZQClipRowCellView::kDelete,
    kRemoveMotion = ZQClipRowCellView::kRemoveMotion,
    kMute = 7,
    kAudioDetach = 8,
};

// The menu of a video clip; "mute" is ticked when the clip is muted.
QList<TimelineMenuEntry> videoEntries(bool muted);
// The menu of a picture clip; "remove motion" can be chosen only when the picture has a motion.
QList<TimelineMenuEntry> pictureEntries(bool hasMotion);

}  // namespace MainRowMenus
