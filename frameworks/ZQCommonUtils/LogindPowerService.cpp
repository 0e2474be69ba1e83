/*
 * Makes one D-Bus call to logind and gives each kind of failure its own code, 2 to 4.
 */
#include "frameworks/ZQCommonUtils/LogindPowerService.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

core::Error LogindPowerService::powerOff() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {QStringLiteral("CommUtils"), 2, QStringLiteral("no connection to the system bus")};
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!manager.isValid())
        return {QStringLiteral("CommUtils"), 3, QStringLiteral("logind is not available")};
    // call() blocks until logind replies or the call times out, so the main thread waits here.
    const QDBusReply<void> reply = manager.call(QStringLiteral("PowerOff"), true);
    if (!reply.isValid()) return {QStringLiteral("CommUtils"), 4, reply.error().message()};
    // A null error means that logind accepted the request.
    return {};
}
