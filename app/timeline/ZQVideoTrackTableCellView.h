// ZQVideoTrackTableCellView — the main video track's row: one clip view per main-track item laid end to
// end from time 0 (video clips as ZQVideoTrackPreviewView, pictures as ZQWatermarkTrackView), the drop of
// a media file appended at the track's end, the reorder of a dragged clip by swaps with its neighbours,
// the close-up after a delete or a trim, and the split of its selected clip.
//
// A zoom step re-lays the clip views it has; views are replaced only when the items change.
// Made by TrackRowFactory for the main track; owned by the track table; main thread only.
#pragma once

#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackView.h"

#include <QList>
#include <QPointer>

class ZQVideoTrackTableCellView : public ZQBasicTrackTableCellView {
    Q_OBJECT
  public:
    explicit ZQVideoTrackTableCellView(QWidget* parent = nullptr);

    // The clip views in timeline order: view i shows the track's item i.
    const QList<QPointer<ZQBasicTrackView>>& trackItems() const { return trackItems_; }
    ZQBasicTrackView* rightCheckDragView() const { return rightCheckDragView_; }

    // Hooks of the row base.
    void reloadSacle() override;
    void reloadFrame() override;
    void trimView() override;
    void addFileList(const QStringList& paths, QPointF rowPoint) override;
    ZQBasicTrackView* dragMoveView() override;

    // A move drag of `view` with the mouse `offset` points from the drag's current start point: swaps it
    // with a neighbour past half their widths; answers the offset consumed.
    double moveTrackView(ZQBasicTrackView* view, double offset);

    // ZQBasicTrackViewDelegate
    bool basicTrackViewaDelete(ZQBasicTrackView* view) override;
    void basicTrackViewasicTrackView(ZQBasicTrackView* view, double time) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    ZQBasicTrackView* makeClipView(const ZQTrackModel::ItemPtr& item);
    QRectF frameFor(const ZQTrackModel::ItemPtr& item) const;
    void removeClipView(ZQBasicTrackView* view);
    void closeUp();

    QList<QPointer<ZQBasicTrackView>> trackItems_;
    QPointer<ZQBasicTrackView> rightCheckDragView_;
};
