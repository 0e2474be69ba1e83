// ZQClipRowCellView — what the rows of the text, filter, overlay and audio tracks share: one clip view per
// engine item of the row's model, in the model's order; a preview clip while a file or template is dragged
// over the row (placed by DropPreviewPlacement with its 4 s probe); the drop, which hands the new item to
// the builder and the model at the previewed position; the clip menu (copy, paste, edit, split, delete);
// delete and split of a clip; and the moves the timeline view drives. The subclass makes the clip views
// and the items (makeClipView, itemForDrop) and may refuse a drop or follow it up.
//
// A zoom step only re-lays the existing clip views; they are made anew only when the model's items change.
// Owned by the track table; main thread only.
#pragma once

#include "app/timeline/TimelineLook.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "platform/media/TimeRange.h"

#include <QList>
#include <QPointer>

class ZQClipRowCellView : public ZQBasicTrackTableCellView {
    Q_OBJECT
  public:
    // The menu's entries, by tag.
    enum MenuTag { kCopy = 0, kPaste = 1, kEdit = 2, kSplit = 3, kDelete = 5, kRemoveMotion = 6 };
    // Every dragged template is previewed 4 s long, whatever its own length.
    static constexpr double kProbeSeconds = 4.0;

    explicit ZQClipRowCellView(QWidget* parent = nullptr);

    // The boxes, position for position with the model's items.
    const QList<QPointer<ZQBasicTrackView>>& trackItems() const { return trackItems_; }
    ZQBasicTrackView* dragView() const { return dragView_; }
    qsizetype dragIndex() const { return dragIndex_; }
    ZQBasicTrackView* rightCheckDragView() const { return rightCheckDragView_; }
    ZQMenu* menu() const { return menu_; }

    // Copy, paste, edit, split, delete; copy and paste show their shortcuts.
    static QList<TimelineMenuEntry> menuEntries();
    // The menu of a clip view of this row: menuEntries() unless the row adds its own.
    virtual QList<TimelineMenuEntry> menuEntriesFor(ZQBasicTrackView* /*view*/) const {
        return menuEntries();
    }
    // Runs the menu entry `tag` on rightCheckDragView.
    virtual void chooseMenuTag(int tag);
    // The name the copy buffer records for an item of the row's type (TrackCopyRules::nameOf).
    QString copyName(const std::shared_ptr<ZQAVBaseItem>& item) const;

    void reloadSacle() override;
    void reloadFrame() override;
    void dragWithList(const QStringList& paths, QPointF rowPoint) override;
    void addFileList(const QStringList& paths, QPointF rowPoint) override;
    void draggingFileExited() override;
    void popOperationWithPoint(QPointF windowPoint) override;
    void trimView() override;
    ZQBasicTrackView* dragMoveView() override;
    void setDragedX(float distance) override;
    void setDragedEnd(float distance) override;

    // ZQBasicTrackViewDelegate
    bool basicTrackViewaDelete(ZQBasicTrackView* view) override;

  protected:
    // A clip view of the row's kind showing `item`, a child of the row (framed and shown by the caller).
    virtual ZQBasicTrackView* makeClipView(const std::shared_ptr<ZQAVBaseItem>& item) = 0;
    // The item the dropped `path` makes at `start` (for the preview when `preview`); nullptr refuses it.
    virtual std::shared_ptr<ZQAVBaseItem> itemForDrop(const QString& path, const media::Time& start,
                                                      bool preview) const = 0;
    // Whether the drop of `path` goes ahead; asked first, so a refusal changes nothing.
    virtual bool acceptDrop(const QString& /*path*/) { return true; }
    // After the new item is on the row and in the builder, before the timeline is told.
    virtual void didDrop(const std::shared_ptr<ZQAVBaseItem>& /*item*/, const QString& /*path*/) {}
    // Shows the missing-file dialog when no regular file is at `path`; whether the file is there.
    bool fileIsThere(const QString& path);
    // Whether a move drag places a first clip that has no width.
    virtual bool movesClipWithoutWidth() const { return false; }
    // How long the preview of a dragged `path` is taken to be when it is placed among the clips.
    virtual double probeSeconds(const QString& /*path*/) const { return kProbeSeconds; }
    double timeScale() const;

  private:
    ZQBasicTrackView* makeBox(const std::shared_ptr<ZQAVBaseItem>& item);
    QRectF frameFor(const ZQAVBaseItem& item) const;
    bool boxesMatchModel() const;
    // Whether `index` of the model's items overlaps the item before or after it.
    bool overlapsNeighbour(qsizetype index) const;
    void removeBox(ZQBasicTrackView* view);
    // Puts the moved box `distance` points from its item's start (never before 0); the box, or nullptr
    // when there is none (or it has no width and `evenWhenEmpty` is false).
    ZQBasicTrackView* placeMovedBox(float distance, bool evenWhenEmpty);

    QList<QPointer<ZQBasicTrackView>> trackItems_;
    QPointer<ZQBasicTrackView> dragView_;
    qsizetype dragIndex_ = 0;
    QPointer<ZQBasicTrackView> rightCheckDragView_;
    QPointer<ZQMenu> menu_;
};
