/*
 * Hands web addresses and local paths to the desktop: openUrl lets through what isWebAddress
 * accepts, and revealInFileManager asks over D-Bus before it falls back to opening a folder.
 */
#include "app/shell/QtDesktopServices.h"

#include "platform/core/SystemLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

bool QtDesktopServices::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A mailto address fails here twice, having neither a host nor an accepted scheme.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool QtDesktopServices::openUrl(const QUrl& url) {
    if (!isWebAddress(url)) {
        core::SystemLog::warning(QStringLiteral("not a web address, not opened: %1").arg(url.toString()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool QtDesktopServices::revealInFileManager(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    // Blocks the caller for up to 3000 ms; an error or a timeout is not a ReplyMessage, so both go
    // on to the folder.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    // For the file /a/b.txt this is /a; a directory /a/b is opened itself.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
