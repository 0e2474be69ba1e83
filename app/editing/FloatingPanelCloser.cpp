/*
 * Ties a floating panel's lifetime on screen to an application-wide event filter and the
 * application state. Both closing triggers go through closePanel, while a panel that hides, closes
 * or is destroyed by itself leads straight to stop. The watching_ flag lets stop run repeatedly
 * without effect.
 */
#include "app/editing/FloatingPanelCloser.h"

#include <QApplication>
#include <QMouseEvent>

FloatingPanelCloser::~FloatingPanelCloser() {
    stop();
}

void FloatingPanelCloser::watch(QWidget* panel) {
    stop();
    panel_ = panel;
    if (!panel || !qApp) return;
    qApp->installEventFilter(this);
    panel->installEventFilter(this);
    stateConnection_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) closePanel();
    });
    watching_ = true;
}

void FloatingPanelCloser::stop() {
    if (!watching_) return;
    watching_ = false;
    if (qApp) qApp->removeEventFilter(this);
    if (panel_) panel_->removeEventFilter(this);
    disconnect(stateConnection_);
}

void FloatingPanelCloser::closePanel() {
    // Watching ends before close, because close sends the panel events that would re-enter
    // eventFilter.
    QPointer<QWidget> panel = panel_;
    stop();
    if (panel) panel->close();
}

bool FloatingPanelCloser::eventFilter(QObject* watched, QEvent* event) {
    if (!panel_) {
        stop();
        return false;
    }
    if (watched == panel_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        stop();
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;  // the platform window's copy of the event; its widget gets one too
    // Comparing top-level windows makes a click on any child widget of the panel count as inside
    // it.
    if (widget->window() != panel_->window()) closePanel();
    return false;  // the click goes on to its own window
}
