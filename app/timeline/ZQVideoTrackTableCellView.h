// ZQVideoTrackTableCellView — the main video track's row: one clip view per main-track item laid end to
// end from time 0 (video clips as ZQVideoTrackPreviewView, pictures as ZQWatermarkTrackView), the drop of
// a media file appended at the track's end, the reorder of a dragged clip by swaps with its neighbours,
// the close-up after a delete or a trim, and the split of its selected clip. A transition template dropped
// on a clip gives that clip its transition. While a drag is over the row it previews the clip a media file
// would make at the track's end, or the transition's badge inside the clip under the pointer. A right click
// on a clip opens that clip's menu (MainRowMenus) and returns at once; the chosen command acts on that clip
// (rightCheckDragView).
//
// A zoom step re-lays the clip views it has; views are replaced only when the items change.
// Made by TrackRowFactory for the main track; owned by the track table; main thread only.
#pragma once

#include "app/controls/ZQDrawImageView.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"

#include <QList>
#include <QPointer>

struct TimelineMenuEntry;

class ZQVideoTrackTableCellView : public ZQBasicTrackTableCellView {
    Q_OBJECT
  public:
    explicit ZQVideoTrackTableCellView(QWidget* parent = nullptr);

    // The clip views in timeline order: view i shows the track's item i.
    const QList<QPointer<ZQBasicTrackView>>& trackItems() const { return trackItems_; }
    ZQBasicTrackView* rightCheckDragView() const { return rightCheckDragView_; }
    // The previews of a drag over the row: the clip a media file would make, the badge of a transition.
    ZQBasicTrackView* dragView() const { return dragView_; }
    ZQDrawImageView* dragImageView() const { return dragImageView_; }
    // The menu last opened, while it is open.
    ZQMenu* menu() const { return menu_; }

    // Hooks of the row base.
    void reloadSacle() override;
    void reloadFrame() override;
    void trimView() override;
    void addFileList(const QStringList& paths, QPointF rowPoint) override;
    void dragWithList(const QStringList& paths, QPointF rowPoint) override;
    void draggingFileExited() override;
    void popOperationWithPoint(QPointF windowPoint) override;
    ZQBasicTrackView* dragMoveView() override;

    // Open the menu of a video clip and of a picture clip for rightCheckDragView.
    void popCheckOperationWithPoint();
    void popCheckOperationWatermarkWithPoint();
    // Runs the menu command `tag` (MainRowMenus::Command) on rightCheckDragView.
    void chooseMenuTag(int tag);
    // The menu commands.
    void selectCopyFile();
    void selectPasteFile();
    void selectEditFile();
    void silenceFile();
    void selectCutFile();
    // Audio detach: the clip's sound goes to a new audio item, which the timeline puts on an audio track.
    void selectSeparationFile();
    void selectDeleteFile();
    void selectDeleteMotion();

    // A move drag of `view` with the mouse `offset` points from the drag's current start point: swaps it
    // with a neighbour past half their widths; answers the offset consumed.
    double moveTrackView(ZQBasicTrackView* view, double offset);

    // ZQBasicTrackViewDelegate
    bool basicTrackViewaDelete(ZQBasicTrackView* view) override;
    void basicTrackViewasicTrackView(ZQBasicTrackView* view, double time) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    ZQBasicTrackView* makeClipView(const ZQTrackModel::ItemPtr& item, bool preview = false);
    ZQBasicTrackView* clipViewAt(QPointF rowPoint) const;
    double trackEndX() const;
    // Whether the transition landed on a clip.
    bool applyTransition(const QString& path, QPointF rowPoint);
    void previewTransition(const QString& path, QPointF rowPoint);
    void previewMedia(const QString& path);
    void removeDragView();
    void removeTransitionPreview();
    void popMenu(const QList<TimelineMenuEntry>& entries);
    // The menu target's item as an `Item`; nullptr without a target or for another kind of item.
    template <typename Item>
    std::shared_ptr<Item> targetItem() const {
        return rightCheckDragView_ ? std::dynamic_pointer_cast<Item>(rightCheckDragView_->trackItem())
                                   : nullptr;
    }
    QRectF frameFor(const ZQTrackModel::ItemPtr& item) const;
    void removeClipView(ZQBasicTrackView* view);
    void closeUp();

    QList<QPointer<ZQBasicTrackView>> trackItems_;
    QPointer<ZQBasicTrackView> rightCheckDragView_;
    QPointer<ZQBasicTrackView> dragView_;
    QPointer<ZQDrawImageView> dragImageView_;
    QPointer<ZQMenu> menu_;
};
