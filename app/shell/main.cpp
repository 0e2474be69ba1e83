// Morvella's entry: one instance per user (a later launch hands its document over and exits), the
// services in place, the delegate told of the document and of the end of launching, then the main loop.
// The application ends only through the delegate's quit decision.
#include "app/shell/AppDelegate.h"
#include "app/shell/ShellStartup.h"
#include "app/shell/SingleInstanceChannel.h"
#include "app/shell/TerminationSignals.h"

#include "platform/core/MainQueue.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>

namespace {

// The first ".ve" path among the arguments, made absolute; empty when there is none.
QString firstDocument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.endsWith(QLatin1String(".ve"), Qt::CaseInsensitive))
            return QFileInfo(argument).absoluteFilePath();
    }
    return {};
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvella"));
    QApplication::setQuitOnLastWindowClosed(false);

    const QString document = firstDocument(QApplication::arguments());
    if (SingleInstanceChannel::handOver(document)) return 0;

    ShellStartup::installServices();
    AppDelegate delegate;
    delegate.installServices();
    TerminationSignals signalHandlers(
        [&delegate](int) { delegate.requestTermination(TerminationSource::Signal); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [&delegate](QSessionManager& manager) { delegate.commitData(manager); });

    SingleInstanceChannel channel;
    QObject::connect(&channel, &SingleInstanceChannel::documentReceived, &delegate,
                     [&delegate](const QString& path) {
                         delegate.showApplication();
                         delegate.applicationOpenUrls({path});
                     });
    channel.listen();

    if (!document.isEmpty()) delegate.applicationOpenUrls({document});
    // Launching has finished once the main loop runs.
    core::MainQueue::async([&delegate] { delegate.applicationDidFinishLaunching(); });
    return QApplication::exec();
}
