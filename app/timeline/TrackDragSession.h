// TrackDragSession — decides when a drag of file names over the track table has ended. A drop target
// never learns that, and leaving a row is no end: a template dragged from one row onto the track just
// inserted below it must keep that track. The end is:
//   - for a drag out of the library grid (AppSettings::isSourceDraggingOut when it first entered), the
//     grid's notice that its drag has finished, dropped or not;
//   - for a drag from another program, its drop, or its leaving the track table (rows and the table
//     around them) without entering it again within the same event.
// At the end of a drag that entered a row, the row it was last over runs draggingEnded (the
// template-type report) and "NotificationDragEnded" (object nil) follows once, 0.5 s later.
//
// Owned by the track table; rows and the table report to it from their drag events. Main thread only.
#pragma once

#include "platform/core/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class ZQBasicTrackTableCellView;

class TrackDragSession : public QObject {
    Q_OBJECT
  public:
    static constexpr double kEndedNoticeDelay = 0.5;

    explicit TrackDragSession(QObject* parent = nullptr);
    ~TrackDragSession() override;

    // A drag entered `target` (a row, or the table itself with `row` null) carrying `paths`.
    void entered(QObject* target, ZQBasicTrackTableCellView* row, const QStringList& paths);
    void left(QObject* target);
    void dropped(QObject* target);
    // The library grid's drag has finished.
    void gridDragEnded();

    bool isActive() const { return active_; }
    bool isFromGrid() const { return fromGrid_; }

  private:
    void end();
    void reset();

    bool active_ = false;
    bool fromGrid_ = false;
    bool enteredRow_ = false;
    QPointer<QObject> current_;
    QPointer<ZQBasicTrackTableCellView> lastRow_;
    QStringList paths_;
    core::NotificationCenter::ObserverToken gridToken_ = 0;
};
