// TerminationSignals — brings SIGTERM and SIGHUP to the main loop. The signal handler only writes the
// signal's number into a pipe (the self-pipe pattern: write() is safe in a handler); a socket notifier on
// the pipe's other end calls `onSignal` on the main thread, where the application may save and end. One
// instance at a time; the previous handlers come back when it goes. Main thread only.
//
//   TerminationSignals signals([&delegate](int) { delegate.requestTermination(TerminationSource::Signal); });
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(std::function<void(int signalNumber)> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place.
    bool isActive() const { return active_; }

  private:
    void drain();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    bool active_ = false;
};
