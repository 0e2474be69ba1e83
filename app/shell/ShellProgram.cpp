/*
 * Carries a launch from its arguments to the running main loop. The constructor picks out the
 * document; handOver() then either passes it to a running instance and sets the exit code, or
 * leaves this launch to go on with start(). start() makes the delegate first and wires signals,
 * session and channel to it, since all of them call into it. The destructor takes them down in the
 * reverse sense.
 */
#include "app/shell/ShellProgram.h"

#include "app/shell/AlreadyRunningNotice.h"
#include "app/shell/ShellStartup.h"
#include "app/shell/SingleInstanceChannel.h"
#include "app/shell/TerminationSignals.h"

#include "platform/core/MainQueue.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSessionManager>

ShellProgram::ShellProgram(const QStringList& arguments) : document_(firstDocument(arguments)) {
    QApplication::setApplicationName(QStringLiteral("Morvella"));
    // Closing the last window does not end the main loop, so quitting has to be asked for
    // explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
}

ShellProgram::~ShellProgram() {
    // The channel and the signals reach the delegate: they go first.
    channel_.reset();
    signals_.reset();
    delegate_.reset();
}

QString ShellProgram::firstDocument(const QStringList& arguments) {
    // Index 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.endsWith(QLatin1String(".ve"), Qt::CaseInsensitive))
            return QFileInfo(argument).absoluteFilePath();
    }
    return {};
}

bool ShellProgram::handOver() {
    // The channel is kept as a member, so a claim made here still holds when start() takes it up.
    if (!channel_) channel_ = std::make_unique<SingleInstanceChannel>();
    const SingleInstanceChannel::Claim claim = channel_->claim(document_);
    switch (claim) {
        case SingleInstanceChannel::Claim::Claimed:
            return false;
        case SingleInstanceChannel::Claim::HandedOver:
            exitCode_ = 0;
            return true;
        case SingleInstanceChannel::Claim::Busy:
        case SingleInstanceChannel::Claim::Unreachable:
            exitCode_ = 1;
            // A launch from the file manager has no terminal: the log alone tells the user nothing.
            AlreadyRunningNotice::tell(document_, claim == SingleInstanceChannel::Claim::Busy
                                                      ? AlreadyRunningNotice::Reason::notAnswering
                                                      : AlreadyRunningNotice::Reason::unreachable);
            return true;
    }
    return false;
}

void ShellProgram::start(Services services) {
    if (services == Services::Desktop) ShellStartup::installServices();
    ShellStartup::installMediaLibrary();
    delegate_ = std::make_unique<AppDelegate>();
    // The callbacks below capture this raw pointer, so the delegate has to outlive the signals and
    // the channel.
    AppDelegate* delegate = delegate_.get();
    delegate->installServices();
    signals_ = std::make_unique<TerminationSignals>(
        [delegate](int) { delegate->requestTermination(TerminationSource::Signal); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, delegate,
                     [delegate](QSessionManager& manager) { delegate->commitData(manager); });

    if (!channel_) channel_ = std::make_unique<SingleInstanceChannel>();
    // The delegate is also the context object: Qt drops the connection when it is destroyed.
    QObject::connect(channel_.get(), &SingleInstanceChannel::documentReceived, delegate,
                     [delegate](const QString& path) {
                         delegate->showApplication();
                         delegate->applicationOpenUrls({path});
                     });
    QObject::connect(channel_.get(), &SingleInstanceChannel::raiseRequested, delegate,
                     [delegate] { delegate->showApplication(); });
    // Covers a start() without handOver(), and a channel that is not listening yet. The handlers
    // are connected by now.
    if (!channel_->isListening()) channel_->listen();

    if (!document_.isEmpty()) delegate->applicationOpenUrls({document_});
    // Launching has finished once the main loop runs.
    core::MainQueue::async([delegate = QPointer<AppDelegate>(delegate)] {
        // The queued step may run after this program object has gone; the QPointer then reads
        // null.
        if (delegate) delegate->applicationDidFinishLaunching();
    });
}
