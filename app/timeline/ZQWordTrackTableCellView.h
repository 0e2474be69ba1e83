// ZQWordTrackTableCellView — the row of a text, filter or overlay track: one box (ZQWatermarkTrackView) per
// engine item of the row's model, in the model's order; a preview box while a library template is dragged
// over the row (placed by DropPreviewPlacement with its 4 s probe); the drop, which turns the template
// placeholder into a text-template, filter or overlay item and hands it to the builder; the clip menu
// (copy, paste, edit, split, delete); delete and split of a clip; and the moves the timeline view drives.
//
// A zoom step only re-lays the existing boxes; they are made anew only when the model's items change.
// Owned by the track table; main thread only.
#pragma once

#include "app/timeline/TimelineLook.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "platform/media/TimeRange.h"

#include <QList>
#include <QPointer>

class ZQWordTrackTableCellView : public ZQBasicTrackTableCellView {
    Q_OBJECT
  public:
    // The menu's entries, by tag.
    enum MenuTag { kCopy = 0, kPaste = 1, kEdit = 2, kSplit = 3, kDelete = 5 };

    explicit ZQWordTrackTableCellView(QWidget* parent = nullptr);

    // The boxes, position for position with the model's items.
    const QList<QPointer<ZQWatermarkTrackView>>& trackItems() const { return trackItems_; }
    ZQWatermarkTrackView* dragView() const { return dragView_; }
    qsizetype dragIndex() const { return dragIndex_; }
    ZQWatermarkTrackView* rightCheckDragView() const { return rightCheckDragView_; }
    ZQMenu* menu() const { return menu_; }

    // Copy, paste, edit, split, delete; copy and paste show their shortcuts.
    static QList<TimelineMenuEntry> menuEntries();
    // Runs the menu entry `tag` on rightCheckDragView.
    void chooseMenuTag(int tag);
    // The name the copy buffer records for an item of the row's type: a text's template title, an
    // overlay's source name, a filter's own template title.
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

  private:
    // The item a template placeholder makes at `start`; nullptr when the path names no template of the
    // row's type. `preview` gives the overlay the fixed preview source name.
    std::shared_ptr<ZQAVBaseItem> itemForPlaceholder(const QString& path, const media::Time& start,
                                                     bool preview) const;
    ZQWatermarkTrackView* makeBox(const std::shared_ptr<ZQAVBaseItem>& item);
    QRectF frameFor(const ZQAVBaseItem& item) const;
    double timeScale() const;
    bool boxesMatchModel() const;
    void removeBox(ZQWatermarkTrackView* view);
    // Puts the moved box `distance` points from its item's start (never before 0); the box, or nullptr
    // when there is none (or it has no width and `evenWhenEmpty` is false).
    ZQBasicTrackView* placeMovedBox(float distance, bool evenWhenEmpty);

    QList<QPointer<ZQWatermarkTrackView>> trackItems_;
    QPointer<ZQWatermarkTrackView> dragView_;
    qsizetype dragIndex_ = 0;
    QPointer<ZQWatermarkTrackView> rightCheckDragView_;
    QPointer<ZQMenu> menu_;
};
