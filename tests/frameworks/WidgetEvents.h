// Mouse events sent straight to a widget, for tests that drive controls without a window system.
#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace events {

inline void send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? Qt::MouseButtons(button) : buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void enter(QWidget* w, QPointF at = {1, 1}) {
    QEnterEvent event(at, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
}

inline void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

inline void press(QWidget* w, QPointF at) { send(w, QEvent::MouseButtonPress, at); }
inline void release(QWidget* w, QPointF at) { send(w, QEvent::MouseButtonRelease, at); }
// A move with the left button held (a drag) or without (hover).
inline void drag(QWidget* w, QPointF at) { send(w, QEvent::MouseMove, at, Qt::LeftButton); }
inline void hover(QWidget* w, QPointF at) { send(w, QEvent::MouseMove, at, Qt::NoButton); }
inline void click(QWidget* w, QPointF at) {
    press(w, at);
    release(w, at);
}

}  // namespace events
