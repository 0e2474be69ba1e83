// core::SerialQueue — one worker thread that runs submitted tasks one at a time, in submission order; for
// work that must never overlap with itself, such as every statement on one database connection.
//
// Owned by whoever needs the ordering (a plain member). async and sync may be called from any thread.
// sync called from a task of this same queue runs the task inline instead of deadlocking; two queues that
// sync onto each other from their tasks still deadlock. Destroying the queue lets every task already
// submitted run, then ends the thread; a task may destroy its own queue (the thread then finishes the
// remaining tasks on its own and exits).
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace core {

class SerialQueue {
  public:
    explicit SerialQueue(QString label = {});
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues `task` and returns at once.
    void async(std::function<void()> task);
    // Runs `task` on the queue after the tasks before it and waits for it to finish; inline when called
    // from this queue's own thread. Answers false without running it when the queue is shutting down.
    bool sync(const std::function<void()>& task);
    // Answers whether the caller runs on this queue's thread.
    bool isCurrent() const;
    const QString& label() const { return label_; }

  private:
    struct State;
    static void work(std::shared_ptr<State> state);

    QString label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace core
