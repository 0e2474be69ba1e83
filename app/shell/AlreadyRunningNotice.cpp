#include "app/shell/AlreadyRunningNotice.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/project/AppSettings.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QVariantMap>

namespace {

// A desktop notification; nothing happens without a notification service.
void notifyDesktop(const QString& title, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Morvella") << uint(0) << QString() << title << text << QStringList()
         << QVariantMap() << int(-1);
    bus.call(call, QDBus::Block, 2000);
}

}  // namespace

QString AlreadyRunningNotice::title() {
    return AppSettings::GetAppLang("already_running_title");
}

QString AlreadyRunningNotice::text(const QString& document, Reason reason) {
    // Waiting helps a program that is busy; one that cannot be reached has to be closed.
    const bool silent = reason == Reason::notAnswering;
    const QString what = document.isEmpty()
                             ? AppSettings::GetAppLang(silent ? "already_running_window"
                                                              : "already_running_window_unreachable")
                             : AppSettings::GetAppLang(silent ? "already_running_document"
                                                              : "already_running_document_unreachable")
                                   .replace(QLatin1String("{0}"), kit::ShownName::ofPath(document));
    const QString advice =
        AppSettings::GetAppLang(silent ? "already_running_advice" : "already_running_advice_unreachable");
    return what + QStringLiteral("\n\n") + advice;
}

bool AlreadyRunningNotice::screenIsSeen() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
           QGuiApplication::primaryScreen() != nullptr;
}

void AlreadyRunningNotice::tell(const QString& document, Reason reason) {
    AppSettings::AppLanguage();  // the language tables
    if (!screenIsSeen()) {
        notifyDesktop(title(), text(document, reason));
        return;
    }
    QMessageBox box(QMessageBox::Warning, title(), text(document, reason), QMessageBox::Ok);
    box.setObjectName(QString::fromLatin1(kObjectName));
    box.setTextFormat(Qt::PlainText);  // a file's name is shown as it is
    // The text can be selected and copied (Tab to it, Ctrl+A, Ctrl+C), for a question or a report.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A launch that hands nothing over never starts its own loop: the application's loop runs here, once,
    // until the box is answered.
    QObject::connect(
        &box, &QDialog::finished, qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    box.open();
    QApplication::exec();
}
