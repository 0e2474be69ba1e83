// TrackTableWidget — the content of the timeline's scroll view: the track headers in a 64-point column
// and the clip rows right of it, one under the other, with the playhead line over them. It takes part in
// drags only to tell the drag session that a drag is still over the table (over a header or between
// rows); it never takes a drop itself. Owned by the timeline view; main thread only.
#pragma once

#include <QPointer>
#include <QWidget>

class TrackDragSession;

class TrackTableWidget : public QWidget {
    Q_OBJECT
  public:
    explicit TrackTableWidget(QWidget* parent = nullptr);
    void setDragSession(TrackDragSession* session) { dragSession_ = session; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QPointer<TrackDragSession> dragSession_;
};
