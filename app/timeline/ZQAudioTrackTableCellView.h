// ZQAudioTrackTableCellView — the row of an audio track: a ZQAudioTrackView per audio item, and drops of
// sound files (or videos with sound), each becoming an audio item that plays the whole file. A file gone
// since the drag began shows the missing-file dialog and adds nothing. After a drop the timeline learns
// the new clip's end ("NotificationAddVideoFile") and the file joins the media library (once).
//
// Owned by the track table; main thread only.
#pragma once

#include "app/timeline/ZQClipRowCellView.h"

class ZQAudioTrackTableCellView : public ZQClipRowCellView {
    Q_OBJECT
  public:
    explicit ZQAudioTrackTableCellView(QWidget* parent = nullptr);

  protected:
    ZQBasicTrackView* makeClipView(const std::shared_ptr<ZQAVBaseItem>& item) override;
    std::shared_ptr<ZQAVBaseItem> itemForDrop(const QString& path, const media::Time& start,
                                              bool preview) const override;
    bool acceptDrop(const QString& path) override;
    void didDrop(const std::shared_ptr<ZQAVBaseItem>& item, const QString& path) override;
    bool movesClipWithoutWidth() const override { return true; }
};
