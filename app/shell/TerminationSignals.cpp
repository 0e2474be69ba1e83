/*
 * Turns an asynchronous signal into an ordinary call from the event loop. A handler gets no
 * context pointer, so the pipe and the saved handlers are file-wide. The constructor makes the
 * pipe before it installs the handlers, and signals that arrive close together can end in one
 * callback.
 */
#include "app/shell/TerminationSignals.h"

#include "platform/core/SystemLog.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
// The pipe: [0] read by the main loop, [1] written by the handler.
int signalPipe[2] = {-1, -1};
struct sigaction previous[2];

extern "C" void onTerminationSignal(int signalNumber) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request; nothing else may be done in a handler.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool makePipe() {
    // Non-blocking at both ends: the handler must not stall on a full pipe, and drain() must stop
    // at an empty one.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    return true;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (signalPipe[0] >= 0 || !makePipe()) {
        core::SystemLog::error(
            QStringLiteral("termination signals: no pipe, the signals keep their default"));
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    for (int i = 0; i < 2; ++i) {
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &action, &previous[i]);
    }
    active_ = true;
}

TerminationSignals::~TerminationSignals() {
    if (!active_) return;
    // Restored before the pipe closes, or a signal in between would write to a closed descriptor.
    for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    // The last byte wins: SIGTERM (15), then SIGHUP (1), gives one call with 1.
    int last = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) last = byte;
    if (last == 0) return;
    core::SystemLog::info(QStringLiteral("signal %1: the application ends").arg(last));
    if (onSignal_) onSignal_(last);
}
