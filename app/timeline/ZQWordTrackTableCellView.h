// ZQWordTrackTableCellView — the row of a text, filter or overlay track: a box (ZQWatermarkTrackView) per
// item, and drops of the library's template placeholders, which become a text-template, filter or overlay
// item of the template. A file with the row's extension that names no template is refused. The preview of
// an overlay carries the fixed source name "ss"; the dropped overlay carries the template's.
//
// Owned by the track table; main thread only.
#pragma once

#include "app/timeline/ZQClipRowCellView.h"

class ZQWordTrackTableCellView : public ZQClipRowCellView {
    Q_OBJECT
  public:
    explicit ZQWordTrackTableCellView(QWidget* parent = nullptr);

  protected:
    ZQBasicTrackView* makeClipView(const std::shared_ptr<ZQAVBaseItem>& item) override;
    std::shared_ptr<ZQAVBaseItem> itemForDrop(const QString& path, const media::Time& start,
                                              bool preview) const override;
};
