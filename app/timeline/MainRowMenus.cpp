/*
 * Composes the two menus as fresh lists on each call, mixing entries copied from the clip rows'
 * menu by tag with entries made here. The mute tick and the state of the motion entry depend only
 * on the argument, so a menu must be built anew after the clip changes.
 */
#include "app/timeline/MainRowMenus.h"

#include "app/project/AppSettings.h"

namespace MainRowMenus {

namespace {

// The clip rows' entry with this tag.
TimelineMenuEntry shared(int tag) {
    for (const TimelineMenuEntry& entry : ZQClipRowCellView::menuEntries())
        if (entry.tag == tag) return entry;
    // A tag missing from the clip rows' menu gives a default entry: empty title, tag 0, enabled.
    return {};
}

TimelineMenuEntry own(const char* key, int tag) {
    return {AppSettings::GetAppLang(QString::fromLatin1(key)), tag};
}

}  // namespace

QList<TimelineMenuEntry> videoEntries(bool muted) {
    TimelineMenuEntry mute = own("mute", kMute);
    mute.ticked = muted;
    return {shared(kCopy),
            shared(kPaste),
            TimelineMenuEntry::separatorLine(),
            shared(kEdit),
            mute,
            shared(kSplit),
            own("audio_detach", kAudioDetach),
            TimelineMenuEntry::separatorLine(),
            shared(kDelete)};
}

QList<TimelineMenuEntry> pictureEntries(bool hasMotion) {
    // An empty shortcut text still pads the title to the menu's column width.
    TimelineMenuEntry removeMotion{
        AppSettings::title(AppSettings::GetAppLang(QStringLiteral("remove_motion")), QString()),
        kRemoveMotion};
    removeMotion.enabled = hasMotion;
    return {shared(kCopy),   shared(kPaste), TimelineMenuEntry::separatorLine(),
            shared(kEdit),   shared(kSplit), TimelineMenuEntry::separatorLine(),
            shared(kDelete), removeMotion};
}

}  // namespace MainRowMenus
