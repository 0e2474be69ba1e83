// ZQImageTrackTableCellView — the row of a picture-in-picture track. Pictures dropped on it become photo
// layers of 4 s shown as boxes (ZQWatermarkTrackView); videos become picture-in-picture videos of the
// whole file shown as video clips (ZQVideoTrackPreviewView), placed by their own length. Both join the
// media library; a file gone since the drag began shows the missing-file dialog. A picture's menu adds
// "remove motion" to the clip menu, a video's menu adds "mute", ticked while the video is muted.
//
// Owned by the track table; main thread only.
#pragma once

#include "app/timeline/ZQClipRowCellView.h"

class ZQImageTrackTableCellView : public ZQClipRowCellView {
    Q_OBJECT
  public:
    // The video menu's mute entry.
    static constexpr int kMute = 7;

    explicit ZQImageTrackTableCellView(QWidget* parent = nullptr);

    QList<TimelineMenuEntry> menuEntriesFor(ZQBasicTrackView* view) const override;
    void chooseMenuTag(int tag) override;

  protected:
    ZQBasicTrackView* makeClipView(const std::shared_ptr<ZQAVBaseItem>& item) override;
    std::shared_ptr<ZQAVBaseItem> itemForDrop(const QString& path, const media::Time& start,
                                              bool preview) const override;
    bool acceptDrop(const QString& path) override;
    void didDrop(const std::shared_ptr<ZQAVBaseItem>& item, const QString& path) override;
    double probeSeconds(const QString& path) const override;
};
