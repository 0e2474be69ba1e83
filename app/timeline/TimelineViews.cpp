/*
 * Holds the view helpers and the mouse gesture, which meet in release: a view holding an active
 * gesture waits for its ended signal before deletion. A gesture runs from begin, which installs an
 * application-wide event filter and lists the gesture, to the left button's release, where finish
 * undoes both and released and ended follow in that order. The list of active gestures is shared
 * by all instances and lets isActiveWithin answer for a given view.
 */
#include "app/timeline/TimelineViews.h"

#include "app/project/ZQTrackManager.h"
#include "app/timeline/MouseGesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace TimelineViews {

double timeScale() {
    return ZQTrackManager::trackManager().timeScale();
}

void release(QWidget* view) {
    if (!view) return;
    view->hide();
    const auto gestures = view->findChildren<MouseGesture*>();
    for (MouseGesture* gesture : gestures) {
        if (gesture->isActive()) {
            // The unique connection keeps a second release of the same view from connecting twice;
            // deletion then waits for the gesture's end.
            QObject::connect(gesture, &MouseGesture::ended, view, &QObject::deleteLater,
                             Qt::UniqueConnection);
            return;
        }
    }
    view->deleteLater();
}

void applyFrame(QWidget* view, const QRectF& frame) {
    if (!view) return;
    view->setGeometry(int(std::lround(frame.x())), int(std::lround(frame.y())),
                      std::max(0, int(std::lround(frame.width()))), std::max(0, int(std::lround(frame.height()))));
}

QVariant itemObject(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (!item) return {};
    return QVariant::fromValue(item);
}

std::shared_ptr<ZQAVBaseItem> itemFromObject(const QVariant& object) {
    if (!object.canConvert<std::shared_ptr<ZQAVBaseItem>>()) return nullptr;
    return object.value<std::shared_ptr<ZQAVBaseItem>>();
}

QVariant viewObject(QObject* view) {
    return QVariant::fromValue(view);
}

}  // namespace TimelineViews

// ---- MouseGesture

namespace {
QList<QPointer<MouseGesture>>& activeGestures() {
    static QList<QPointer<MouseGesture>> gestures;
    return gestures;
}
}  // namespace

MouseGesture::MouseGesture(QWidget* owner) : QObject(owner), owner_(owner) {}

MouseGesture::~MouseGesture() {
    // A gesture destroyed midway must leave the filter and the list itself, as finish will not
    // run.
    if (active_) {
        qApp->removeEventFilter(this);
        activeGestures().removeAll(this);
    }
}

void MouseGesture::begin() {
    if (active_) return;
    active_ = true;
    activeGestures().append(this);
    qApp->installEventFilter(this);
}

bool MouseGesture::isActiveWithin(const QWidget* view) {
    for (const auto& gesture : activeGestures()) {
        // A destroyed gesture or owner reads as null here and is skipped.
        if (!gesture || !gesture->active_ || !gesture->owner_) continue;
        if (gesture->owner_ == view || view->isAncestorOf(gesture->owner_)) return true;
    }
    return false;
}

bool MouseGesture::eventFilter(QObject* watched, QEvent* event) {
    // Widget-level deliveries only: the window sees each event first and hands it to a widget.
    if (!active_ || !watched->isWidgetType()) return false;
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) emit moved(mouse->globalPosition());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Releasing another button is swallowed and the gesture goes on.
        if (mouse->button() != Qt::LeftButton) return true;
        const QPointF at = mouse->globalPosition();
        // Finishing first lets slots of released see isActive as false; ended comes last, so a
        // view waiting in release outlives those handlers.
        finish();
        emit released(at);
        emit ended();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Another button pressed while the left one is held goes nowhere.
        return static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
    }
    return false;
}

void MouseGesture::finish() {
    active_ = false;
    qApp->removeEventFilter(this);
    activeGestures().removeAll(this);
}
