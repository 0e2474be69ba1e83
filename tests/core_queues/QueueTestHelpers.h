// Helpers for the queue tests: a gate that worker threads wait at until the test opens it, a way to let
// every main-queue step posted so far run, and a child program run to its end.
#pragma once

#include "TestSupport.h"
#include "platform/core/MainQueue.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace queuetest {

// Generous bound for waits that should end almost at once; only a broken queue reaches it.
constexpr auto kPatience = std::chrono::seconds(20);
constexpr int kPatienceMs = 20000;

class Gate {
  public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Answers whether the gate opened in time.
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return open_; });
    }
    bool isOpen() {
        std::lock_guard lock(mutex_);
        return open_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Calls a function when destroyed: lets a test see when a queue drops a captured task.
struct OnDestroy {
    explicit OnDestroy(std::function<void()> call) : call(std::move(call)) {}
    OnDestroy(const OnDestroy&) = delete;
    OnDestroy& operator=(const OnDestroy&) = delete;
    ~OnDestroy() { call(); }
    std::function<void()> call;
};

// Posts a marker step and runs the event loop until it ran, so that every step posted before it (from this
// thread, or from threads that finished posting) has run too.
inline bool drainMainQueue() {
    auto ran = std::make_shared<bool>(false);
    core::MainQueue::async([ran] { *ran = true; });
    return testsupport::waitUntil([ran] { return *ran; }, kPatienceMs);
}

struct ChildRun {
    bool exitedWithZero = false;
    std::string output;  // standard output
    QByteArray errors;   // standard error
};

// Runs `program` with `arguments` to its end (a program that may hang must bound its own waits). Spawned
// without Qt: ThreadSanitizer does not follow QProcess's shared-memory start, after which this process could
// start no thread.
inline ChildRun runChild(const QString& program, const std::vector<const char*>& arguments) {
    ChildRun run;
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(program);
    const QByteArray outPath = QFile::encodeName(folder.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(folder.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(path.constData())};
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.errors = "cannot start " + path;
        return run;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitedWithZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile out(QString::fromLocal8Bit(outPath)), err(QString::fromLocal8Bit(errPath));
    if (out.open(QIODevice::ReadOnly)) run.output = out.readAll().toStdString();
    if (err.open(QIODevice::ReadOnly)) run.errors = err.readAll();
    return run;
}

}  // namespace queuetest
