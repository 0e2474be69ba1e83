// Start-up helpers every benchmark shares: running the ffmpeg tool that makes inputs and renders the
// comparison, the peak memory of a process (or of one child run measured on its own), and the plain
// cross-fade compositor of the media benchmarks.
// Each benchmark defines VT_FFMPEG_TOOL (bench/CMakeLists.txt).
#pragma once

#include "platform/media/VideoCompositionRenderContext.h"
#include "platform/media/VideoCompositionRequest.h"
#include "platform/media/VideoCompositor.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QStringList>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

extern char** environ;

namespace benchsupport {

inline bool ffmpeg(const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(VT_FFMPEG_TOOL),
                  QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The peak resident memory of this process (RUSAGE_SELF) or of its largest finished child, in MB.
inline double peakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline double cpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Measured {
    bool ok = false;
    double wallSeconds = 0;
    double peakMegabytes = 0;
    double cpuSeconds = 0;  // user and system time of the child's threads
    int status = 0;     // as wait4 answered it
    QByteArray output;  // the child's standard output
};

// Runs `program` with `args`, waits for it, and answers its wall time, its own peak memory and its output.
inline Measured runMeasured(const QString& program, const QStringList& args) {
    Measured result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    QList<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& arg : args) storage << arg.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& each : storage) argv.push_back(each.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return result;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, int(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.wallSeconds = double(timer.nsecsElapsed()) / 1e9;
    result.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    result.cpuSeconds = cpuSeconds(usage);
    result.status = status;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// Track 1 fades into track 2 over the overlap; elsewhere whichever has a frame shows.
class CrossFadeCompositor : public media::VideoCompositor {
  public:
    CrossFadeCompositor(double fadeStart, double fadeSeconds)
        : fadeStart_(fadeStart), fadeSeconds_(fadeSeconds) {}
    void renderContextChanged(const std::shared_ptr<media::VideoCompositionRenderContext>& context) override {
        context_ = context;
    }
    void startVideoCompositionRequest(
        const std::shared_ptr<media::VideoCompositionRequest>& request) override {
        const QImage a = request->sourceFrameByTrackID(1), b = request->sourceFrameByTrackID(2);
        if (a.isNull() || b.isNull()) {
            const QImage one = a.isNull() ? b : a;
            request->finishWithComposedVideoFrame(one.isNull() ? context_->newPixelBuffer() : one);
            return;
        }
        const double t = request->compositionTime().seconds() - fadeStart_;
        const int w = int(std::clamp(t / fadeSeconds_, 0.0, 1.0) * 256);
        QImage out = context_->newPixelBuffer();
        for (int y = 0; y < out.height(); ++y) {
            const uchar* pa = a.constScanLine(y);
            const uchar* pb = b.constScanLine(y);
            uchar* po = out.scanLine(y);
            for (int x = 0; x < out.width() * 4; ++x) po[x] = uchar((pa[x] * (256 - w) + pb[x] * w) >> 8);
        }
        request->finishWithComposedVideoFrame(out);
    }

  private:
    double fadeStart_, fadeSeconds_;
    std::shared_ptr<media::VideoCompositionRenderContext> context_;
};

// The value a child benchmark printed as "name: value" on a line of its `output`; -1 when it printed none.
inline double figure(const QByteArray& output, const char* name) {
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(QByteArray(name) + ":")) return line.mid(int(qstrlen(name)) + 1).trimmed().toDouble();
    return -1;
}

}  // namespace benchsupport
