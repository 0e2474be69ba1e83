// The names of the notifications that the parts of the application send each other on the default
// core::NotificationCenter, each constant named and spelled exactly as the name travels (the misspellings are
// part of the names), with the user-information keys that go with them. Posted and observed on the main
// thread. Who posts what:
//   libraries, overlay row → timeline          NotificationAddToTrack (user info: ZQTrackResourceInfo)
//   imports → media library                    NotificationReloadResource
//   missing-file dialog → media library        NotificationDeleteLibary (object: the file path)
//   timeline → preview, main window            NtificationCancelItemSelected (object: the selected item or nil)
//   timeline → main window, preview edit layer KNotificationEditFile, KNtificationCutItemSelected,
//                                              KNotificationEditGuassFile
//   edit panels, timeline → everyone editing   KNotificationEndEdit
//   edit panels, track rows → timeline         KNotificationEditReloadAudio, KNotificationEditReloadVideo,
//                                              NotifacationSeparateAudio, NotificationAddVideoFile,
//                                              NotificationDragEnded, NotificationTimeShaftSkip,
//                                              NotifacationTrackScrollEnd, KNtificationTrimItemSelected,
//                                              NtificationSureExport
//   edit panels → preview edit layer           NotificationEditReset, NotificationAddImageAnimation,
//                                              NotificationAddImageMask, NotificationEidtTextChange,
//                                              NotificationEditTextDiscard
//   preview edit layer → text panel            NotificationEidtText
//   menu bar → timeline                        NotificationTrackCopy, NotificationTrackPaste,
//                                              NtificationDeleteItemSelected
//   project manager → preview, timeline        NotificationUpdatePreviewRatio, OpenFileRelaodTrackView
//   project manager → edit panels, edit layer  NotificationProjectWillChange
//   language menu → every view with text       NotificationLangrageChange
//   engine → preview, timeline                 updatePlayer
//   library grid → its items and observers     the JXGridView… names below
#pragma once

#include <QString>

namespace AppNotification {

inline const QString NotificationAddToTrack = QStringLiteral("NotificationAddToTrack");
inline const QString NotificationReloadResource = QStringLiteral("NotificationReloadResource");
inline const QString NotificationDeleteLibary = QStringLiteral("NotificationDeleteLibary");
inline const QString NtificationCancelItemSelected = QStringLiteral("NtificationCancelItemSelected");
inline const QString KNotificationEditFile = QStringLiteral("KNotificationEditFile");
inline const QString KNtificationCutItemSelected = QStringLiteral("KNtificationCutItemSelected");
inline const QString KNotificationEditGuassFile = QStringLiteral("KNotificationEditGuassFile");
inline const QString KNotificationEndEdit = QStringLiteral("KNotificationEndEdit");
inline const QString KNotificationEditReloadAudio = QStringLiteral("KNotificationEditReloadAudio");
inline const QString KNotificationEditReloadVideo = QStringLiteral("KNotificationEditReloadVideo");
inline const QString NotifacationSeparateAudio = QStringLiteral("NotifacationSeparateAudio");
inline const QString NotificationAddVideoFile = QStringLiteral("NotificationAddVideoFile");
inline const QString NotificationDragEnded = QStringLiteral("NotificationDragEnded");
inline const QString NotificationTimeShaftSkip = QStringLiteral("NotificationTimeShaftSkip");
inline const QString NotifacationTrackScrollEnd = QStringLiteral("NotifacationTrackScrollEnd");
inline const QString KNtificationTrimItemSelected = QStringLiteral("KNtificationTrimItemSelected");
inline const QString NtificationSureExport = QStringLiteral("NtificationSureExport");
inline const QString NotificationEditReset = QStringLiteral("NotificationEditReset");
inline const QString NotificationAddImageAnimation = QStringLiteral("NotificationAddImageAnimation");
inline const QString NotificationAddImageMask = QStringLiteral("NotificationAddImageMask");
inline const QString NotificationEidtTextChange = QStringLiteral("NotificationEidtTextChange");
inline const QString NotificationEidtText = QStringLiteral("NotificationEidtText");
// The text panel's Cancel: typing not yet written into the text layers is dropped (object: the template).
inline const QString NotificationEditTextDiscard = QStringLiteral("NotificationEditTextDiscard");
inline const QString NotificationTrackCopy = QStringLiteral("NotificationTrackCopy");
inline const QString NotificationTrackPaste = QStringLiteral("NotificationTrackPaste");
inline const QString NtificationDeleteItemSelected = QStringLiteral("NtificationDeleteItemSelected");
inline const QString NotificationUpdatePreviewRatio = QStringLiteral("NotificationUpdatePreviewRatio");
inline const QString OpenFileRelaodTrackView = QStringLiteral("OpenFileRelaodTrackView");
// Another project (new, opened or recovered) is about to replace the open one, whose items are still the
// engine's: whatever edits them ends now, as its Cancel would.
inline const QString NotificationProjectWillChange = QStringLiteral("NotificationProjectWillChange");
inline const QString NotificationLangrageChange = QStringLiteral("NotificationLangrageChange");
inline const QString updatePlayer = QStringLiteral("updatePlayer");

// User-information keys.
// NotificationTimeShaftSkip: the x of the release inside the track column (a double).
inline const QString SkipTrackTimePoint = QStringLiteral("SkipTrackTimePoint");
// NotifacationTrackScrollEnd: the visible rectangle of the track table as text.
inline const QString newFrame = QStringLiteral("newFrame");
// NotificationAddVideoFile: the end, in seconds, of files just dropped on a row (the trailing blank is part
// of the key).
inline const QString AddMaxTime = QStringLiteral("AddMaxTime ");

// The library grid's own notifications (object: the grid).
inline const QString JXGridViewWillHoverItem = QStringLiteral("JXGridViewWillHoverItem");
inline const QString JXGridViewWillUnhoverItem = QStringLiteral("JXGridViewWillUnhoverItem");
inline const QString JXGridViewWillSelectItem = QStringLiteral("JXGridViewWillSelectItem");
inline const QString JXGridViewDidSelectItem = QStringLiteral("JXGridViewDidSelectItem");
inline const QString JXGridViewWillDeselectItem = QStringLiteral("JXGridViewWillDeselectItem");
inline const QString JXGridViewDidDeselectItem = QStringLiteral("JXGridViewDidDeselectItem");
inline const QString JXGridViewWillDeselectAllItems = QStringLiteral("JXGridViewWillDeselectAllItems");
inline const QString JXGridViewDidDeselectAllItems = QStringLiteral("JXGridViewDidDeselectAllItems");
inline const QString JXGridViewDidClickItem = QStringLiteral("JXGridViewDidClickItem");
inline const QString JXGridViewDidDoubleClickItem = QStringLiteral("JXGridViewDidDoubleClickItem");
inline const QString JXGridViewRightMouseButtonClickedOnItem =
    QStringLiteral("JXGridViewRightMouseButtonClickedOnItem");
inline const QString JXGridViewDeSelectAllItems = QStringLiteral("JXGridViewDeSelectAllItems");
// Their user-information keys.
inline const QString gridViewItemIndex = QStringLiteral("gridViewItemIndex");
inline const QString JXGridViewSelectedItems = QStringLiteral("JXGridViewSelectedItems");
inline const QString JXGridViewItemsIndexSetKey = QStringLiteral("JXGridViewItemsIndexSetKey");

}  // namespace AppNotification
