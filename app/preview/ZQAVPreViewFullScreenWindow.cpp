/*
 * Provides a black top-level window that covers one screen and passes its resizes, Escape presses
 * and key releases on as signals. What those mean for layout and playback is left to the
 * listeners.
 */
#include "app/preview/ZQAVPreViewFullScreenWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

ZQAVPreViewFullScreenWindow::ZQAVPreViewFullScreenWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("fullScreenWindow"));
    setMouseTracking(true);
    // Tells Qt to skip erasing the background, which holds only because paintEvent fills the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZQAVPreViewFullScreenWindow::showOnScreen(QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) setGeometry(screen->geometry());
    // windowHandle() is null until the native window exists, and the screen has to be set on that
    // handle before showFullScreen() fills it.
    if (!windowHandle()) create();
    if (screen && windowHandle()) windowHandle()->setScreen(screen);
    showFullScreen();
}

void ZQAVPreViewFullScreenWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

void ZQAVPreViewFullScreenWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void ZQAVPreViewFullScreenWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZQAVPreViewFullScreenWindow::keyReleaseEvent(QKeyEvent* event) {
    emit keyReleased(event);
    event->accept();
}
