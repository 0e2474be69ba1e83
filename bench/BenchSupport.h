// Start-up helpers every benchmark shares: running the ffmpeg tool that makes inputs and renders the
// comparison, the peak memory of a process, and the plain cross-fade compositor of the media benchmarks.
// Each benchmark defines VT_FFMPEG_TOOL (bench/CMakeLists.txt).
#pragma once

#include "platform/media/VideoCompositionRenderContext.h"
#include "platform/media/VideoCompositionRequest.h"
#include "platform/media/VideoCompositor.h"

#include <QPainter>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <memory>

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

}  // namespace benchsupport
