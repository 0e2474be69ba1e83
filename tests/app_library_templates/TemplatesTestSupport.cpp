/*
 * Puts a library panel on screen, drives it with synthetic mouse events, and serves it a file
 * whose arrival the test controls. A case calls show(), which ends in showPanel(); the mouse
 * helpers then aim at cell centres worked out from the grid's layout, and settle() runs the events
 * this queues. The catalogue and the thumbnail cache are shared by the whole process, so they are
 * reset both before and after a case. The server works from signals on the main loop, so it
 * answers only while events are being processed.
 */
#include "tests/app_library_templates/TemplatesTestSupport.h"

#include "app/library/ZQPlistHelper.h"
#include "app/library/grid/GridThumbnailCache.h"
#include "frameworks/ZQCommonUtils/CommSettings.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "platform/core/WorkerPool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTcpSocket>
#include <QTimer>

namespace templatestest {

void PanelFixture::SetUp() {
    apptest::AppFixture::SetUp();
    ZQPlistHelper::resetForTesting();
    GridThumbnailCache::shared().reset();
    // Nothing here ever reaches a real address: a case that wants the service points this at its server.
    CommSettings::setApiUrl(QStringLiteral("http://127.0.0.1:1/api"));
}

void PanelFixture::TearDown() {
    panel_.reset();
    // Menus are windows of their own and may outlive the panel. One left open would be found by
    // the next case's rightClickMenu(), which returns the first visible menu.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<ZQMenu*>(window)) menu->close();
    // Workers finish first, then settle() delivers what they queued for the main thread. Resetting
    // the cache before that would let a late picture land in the emptied cache.
    core::WorkerPool::global().waitUntilIdle();
    settle();
    GridThumbnailCache::shared().reset();
    ZQPlistHelper::resetForTesting();
    apptest::AppFixture::TearDown();
}

void PanelFixture::showPanel() {
    panel_->resize(360, 480);
    panel_->show();
    settle();
    // Reloaded only after the first settle(), when the grid has its final size; the second one
    // lets the items appear.
    panel_->gridView()->reloadData();
    settle();
}

void PanelFixture::settle() {
    // Several rounds, because handling one event can queue another. This does not wait for timers
    // or for other threads.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

JXGridViewItem* PanelFixture::item(int64_t index) const {
    return qobject_cast<JXGridViewItem*>(panel_->gridView()->shownItem(index));
}

QPointF PanelFixture::cellCentre(int64_t index) const {
    return panel_->gridView()->geometryNow().rectForItemAtIndex(index).center();
}

void PanelFixture::press(int64_t index, Qt::MouseButton button) {
    JXGridView* grid = panel_->gridView();
    const QPointF point = cellCentre(index);
    QMouseEvent down(QEvent::MouseButtonPress, point, grid->mapToGlobal(point), button, button, {});
    QCoreApplication::sendEvent(grid, &down);
    // A release reports the buttons still held, so it carries NoButton where the press carried its
    // own button.
    QMouseEvent up(QEvent::MouseButtonRelease, point, grid->mapToGlobal(point), button, Qt::NoButton, {});
    QCoreApplication::sendEvent(grid, &up);
}

void PanelFixture::doubleClick(int64_t index) {
    // Follows Qt's order for a double click: press, release, double click, release.
    press(index);
    JXGridView* grid = panel_->gridView();
    const QPointF point = cellCentre(index);
    QMouseEvent twice(QEvent::MouseButtonDblClick, point, grid->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      {});
    QCoreApplication::sendEvent(grid, &twice);
    QMouseEvent up(QEvent::MouseButtonRelease, point, grid->mapToGlobal(point), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(grid, &up);
}

ZQMenu* PanelFixture::rightClickMenu(int64_t index) {
    press(index, Qt::RightButton);
    settle();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<ZQMenu*>(window); menu && menu->isVisible()) return menu;
    return nullptr;
}

HeldFileServer::HeldFileServer(QByteArray body, qsizetype firstPart) : body_(std::move(body)), firstPart_(firstPart) {
    // Port 0 lets the system pick a free port, which url() then reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                ++requests_;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                              QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
                // The client reports progress at most every 100 ms: the first part comes in two halves
                // 150 ms apart, so its progress is reported before the rest arrives.
                socket->write(body_.left(firstPart_ / 2));
                socket->flush();
                QPointer<QTcpSocket> guarded(socket);
                QTimer::singleShot(150, socket, [this, guarded] {
                    if (!guarded) return;
                    // With 1000 bytes and a first part of 401, bytes 0 to 199 went out at once,
                    // 200 to 400 go now, and 401 to 999 wait for release().
                    guarded->write(body_.mid(firstPart_ / 2, firstPart_ - firstPart_ / 2));
                    guarded->flush();
                    // release() may have run during the 150 ms, before this socket was in the
                    // waiting list; the flag makes the rest follow here.
                    if (released_) {
                        guarded->write(body_.mid(firstPart_));
                        guarded->disconnectFromHost();
                    } else {
                        waiting_.append(guarded);
                    }
                });
            });
        }
    });
}

QString HeldFileServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void HeldFileServer::release() {
    released_ = true;
    for (const QPointer<QTcpSocket>& socket : waiting_) {
        // The socket deletes itself when the client disconnects, which leaves a null pointer in
        // the list.
        if (!socket) continue;
        socket->write(body_.mid(firstPart_));
        socket->disconnectFromHost();
    }
    waiting_.clear();
}

}  // namespace templatestest
