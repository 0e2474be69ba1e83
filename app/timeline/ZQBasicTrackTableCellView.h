// ZQBasicTrackTableCellView — the base of every clip row of the timeline's track table: the row's track
// model and type, the drop target for media files and library template placeholders dragged onto the row,
// a click into empty row space that clears the timeline's selection, right-clicks and split requests
// handed to the subclass, and the reports to the timeline view (ZQBasicTrackTableCellViewDelegate).
//
// The subclasses (main video, picture-in-picture, audio, and text/filter/overlay rows) fill in the hooks,
// which do nothing here: reloadFrame, reloadSacle (rebuild the clip views from the model), trimView,
// popOperationWithPoint, addFileList, dragWithList, draggingFileExited, and the move support of the
// timeline view (dragMoveView, setDragedX, setDragedEnd). A row made by the timeline gets, in this order,
// its delegate, its scroll view, its drag session, its type and its model.
//
// Drags carry file URLs ("text/uri-list"); what a row takes is TrackDropRules'. The drag steps are public
// so that they read as the row's rules: draggingEntered → draggingUpdated* → prepareForDragOperation /
// performDragOperation, or draggingExited; draggingEnded comes from the session at the drag's true end.
//
// Owned by the track table; main thread only.
#pragma once

#include "app/project/ZQTrackModel.h"
#include "app/timeline/TrackDragSession.h"
#include "app/timeline/ZQBasicTrackViewDelegate.h"
#include "app/timeline/ZQTrackScrollView.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QMimeData;
class ZQBasicTrackTableCellViewDelegate;

class ZQBasicTrackTableCellView : public QWidget, public ZQBasicTrackViewDelegate {
    Q_OBJECT
  public:
    enum class DragOperation { None, Copy };
    // The log line of a drag's end.
    static inline const QString kDragEndedLog = QStringLiteral("结束拖拽");

    explicit ZQBasicTrackTableCellView(QWidget* parent = nullptr);
    ~ZQBasicTrackTableCellView() override;

    std::shared_ptr<ZQTrackModel> trackItem() const { return trackItem_; }
    // Stores the model, then rebuilds the clip views (reloadSacle).
    void setTrackItem(const std::shared_ptr<ZQTrackModel>& model);
    uint32_t trackType() const { return trackType_; }
    void setTrackType(uint32_t type) { trackType_ = type; }
    ZQBasicTrackTableCellViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQBasicTrackTableCellViewDelegate* delegate) { delegate_ = delegate; }
    ZQTrackScrollView* superScrollView() const { return superScrollView_; }
    void setSuperScrollView(ZQTrackScrollView* view) { superScrollView_ = view; }
    TrackDragSession* dragSession() const { return dragSession_; }
    void setDragSession(TrackDragSession* session) { dragSession_ = session; }

    // ---- Hooks of the subclasses
    virtual void reloadFrame() {}
    virtual void reloadSacle() {}
    virtual void trimView() {}
    virtual void popOperationWithPoint(QPointF /*windowPoint*/) {}
    virtual void addFileList(const QStringList& /*paths*/, QPointF /*rowPoint*/) {}
    virtual void dragWithList(const QStringList& /*paths*/, QPointF /*rowPoint*/) {}
    virtual void draggingFileExited() {}
    // The clip view a move drag of the row acts on; none here.
    virtual ZQBasicTrackView* dragMoveView() { return nullptr; }
    // Move support: place the moved clip `distance` points from where it started; at the end also write
    // the item's start time.
    virtual void setDragedX(float /*distance*/) {}
    virtual void setDragedEnd(float /*distance*/) {}

    // ---- Drops
    const QStringList& supportFileTypes() const;
    static const QStringList& otherSupportFileTypes();
    // The local files of the drag, in order, that the row takes or recognises as templates.
    QStringList GetUsableFileListFromPasteboard(const QMimeData* data) const;
    static QStringList filePaths(const QMimeData* data);

    DragOperation draggingEntered(const QStringList& paths);
    DragOperation draggingUpdated(const QStringList& paths, QPointF rowPoint);
    bool prepareForDragOperation(const QStringList& paths, QPointF rowPoint);
    bool performDragOperation(const QStringList& paths) const;
    void draggingExited();
    // The end of the drag, as the session tells it: the template-type report when templates are carried.
    void draggingEnded(const QStringList& paths);

    // The split button: the subclass splits its selected clip.
    void trimCheck();

    // The kind of a row drag from the drag handle's zone: the body (3) moves (1), the left zone (1) trims
    // the start (2), the right zone (2) trims the end (3); anything else moves.
    static unsigned dragKindForArrowType(int arrowType);

    // ZQBasicTrackViewDelegate: a clip view starts a drag; the row tells the timeline with the kind.
    void basicTrackViewasicDragimage(ZQBasicTrackView* view, ZQDragView* dragView) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    bool audioRowRefuses(const QStringList& media) const;

    std::shared_ptr<ZQTrackModel> trackItem_;
    uint32_t trackType_ = 0;
    ZQBasicTrackTableCellViewDelegate* delegate_ = nullptr;
    QPointer<ZQTrackScrollView> superScrollView_;
    QPointer<TrackDragSession> dragSession_;
    core::NotificationCenter::ObserverToken trimToken_ = 0;
};
