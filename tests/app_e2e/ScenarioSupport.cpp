/*
 * Drives a running Qt application from test code and checks its state. Both wait loops pump the
 * event queue on the calling thread, so timers, repaints and queued work proceed while a test
 * waits. The drag helpers build the drag events by hand and send them in the order enter, move,
 * drop, taking the answer from each event's accepted flag. The last function walks from the
 * engine's store through the project's tracks to the row widgets and reports the first mismatch as
 * text.
 */
#include "tests/app_e2e/ScenarioSupport.h"
#include "tests/support/TestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "app/project/ZQTrackManager.h"
#include "app/library/grid/JXGridViewItemBase.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQTrackView.h"
#include "tests/frameworks/WidgetEvents.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSet>
#include <QThread>

#include <cmath>

namespace scenario {

// The condition is tested before the deadline, so one that already holds succeeds even with zero
// seconds. A condition that never holds turns this into a plain timed wait.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents leaves deleteLater requests pending when no event loop is running, so they
        // are flushed here; otherwise a condition waiting for a widget to be destroyed could not
        // come true.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

// Unlike waitUntil, this does not flush deferred deletions itself.
void runFor(double seconds) {
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

QImage screenshot(QWidget* window, const QString& name) {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = testsupport::renderDir() + "/scenario";
    QDir().mkpath(folder);
    image.save(folder + QStringLiteral("/%1.png").arg(name));
    return image;
}

// `window` must be an ancestor of `view`, and the image must hold one pixel per widget point,
// because the mapped point is used unscaled.
QColor pixelOf(const QImage& image, QWidget* window, QWidget* view, QPoint inView) {
    return image.pixelColor(view->mapTo(window, inView));
}

// The bound is inclusive and alpha is ignored: with tolerance 12, reds of 40 and 52 match, 40 and
// 53 do not.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

bool dropFiles(QWidget* target, const QStringList& paths, QPoint at, bool* entered) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (entered) *entered = enter.isAccepted();
    // A refused enter ends the drag here, with no move or leave; `entered` is already set by then.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at + QPoint(2, 0), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
        // The enter was accepted, so a leave closes the drag and lets the target drop any hover
        // state.
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at + QPoint(2, 0)), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A drop reaches the widget straight from its window.
    static_cast<QObject*>(target)->event(&drop);
    return drop.isAccepted();
}

// The drag is left open: the caller follows with a drop or a leave. The events only point to
// `mime`, which stays the caller's and must outlive them.
void dragOver(QWidget* target, QMimeData* mime, QPoint at) {
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at + QPoint(4, 0), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

// The drop is sent even if the enter or move was refused, so the result speaks for the drop alone.
bool dragAndDrop(QWidget* target, QMimeData* mime, QPoint at) {
    dragOver(target, mime, at);
    QDropEvent drop(QPointF(at + QPoint(4, 0)), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // A drop reaches the widget straight from its window.
    static_cast<QObject*>(target)->event(&drop);
    return drop.isAccepted();
}

void dragFirstItem(JXGridView* grid, JXGridView::DragRunner runner) {
    grid->setDragRunner(std::move(runner));
    // The grid must already show an item, so callers wait for one first.
    const QPointF from = grid->shownItem(0)->geometry().center();
    events::press(grid, from);
    events::drag(grid, from + QPointF(10, 10));
    events::drag(grid, from + QPointF(20, 20));
    events::release(grid, from + QPointF(20, 20));
    // Clears the runner, since it may capture the caller's locals by reference.
    grid->setDragRunner({});
}

QString timelineDisagreement() {
    auto& store = ZQAVTimeLineDataManager::sharedManager();
    if (const auto problem = store.checkConsistency()) return *problem;
    auto& project = ZQTrackManager::trackManager();
    ZQTrackView* view = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if ((view = qobject_cast<ZQTrackView*>(widget))) break;
    }
    if (!view) return QStringLiteral("no timeline");
    const auto& tracks = project.tracklists();
    if (view->numberOfRows() != tracks.size())
        return QStringLiteral("%1 rows for %2 tracks").arg(view->numberOfRows()).arg(tracks.size());
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const auto& track = tracks[i];
        ZQBasicTrackTableCellView* row = view->rowAt(int(i));
        if (!row || row->trackItem() != track) return QStringLiteral("row %1 shows another track").arg(i);
        QSet<const ZQAVBaseItem*> shownItems;
        for (ZQBasicTrackView* clip : row->findChildren<ZQBasicTrackView*>()) {
            if (clip->trackItem()) shownItems.insert(clip->trackItem().get());
        }
        const auto& items = track->trackItems();
        for (qsizetype k = 0; k < items.size(); ++k) {
            const auto& item = items[k];
            if (!shownItems.contains(item.get())) return QStringLiteral("row %1 does not show item %2").arg(i).arg(k);
            // The engine's track is found by the item's own ID, not by row number. Mute is
            // compared per item, so a track without items skips it.
            const auto engineTrack = store.trackWithTrackId(item->trackID());
            if (!engineTrack || !engineTrack->containsItem(item))
                return QStringLiteral("track %1 item %2 is not in the engine's track %3").arg(i).arg(k).arg(item->trackID());
            if (engineTrack->isMuted() != track->Mute())
                return QStringLiteral("track %1: Mute %2, the engine's %3")
                    .arg(i)
                    .arg(track->Mute())
                    .arg(engineTrack->isMuted());
        }
        // The engine's track holds exactly the project track's items, in order.
        if (!items.isEmpty()) {
            // The loop above has returned unless every item's engine track exists, so this lookup
            // can be dereferenced. Comparing sizes first catches extra engine items, such as 3
            // against 2, and keeps `stored[k]` in range.
            const auto stored = store.trackWithTrackId(items.first()->trackID())->dataArray();
            if (stored.size() != items.size())
                return QStringLiteral("track %1: %2 items, the engine's %3").arg(i).arg(items.size()).arg(stored.size());
            for (qsizetype k = 0; k < items.size(); ++k) {
                if (stored[k] != items[k]) return QStringLiteral("track %1 item %2 out of order").arg(i).arg(k);
            }
        }
    }
    return {};
}

}  // namespace scenario
