// Shared by the engine benchmarks: the inputs they make with the ffmpeg tool and the timeline they build
// through the builder exactly as the application does — video clips on the main track, each dissolving
// into the next over its last 2 s, a text layer and background music over the whole length.
//
// Main thread only (the builder and the main queue live there).
#pragma once

#include "bench/BenchSupport.h"
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "platform/media/Composition.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace enginebench {

// Each main-track clip lasts this long on the timeline; a clip's dissolve fills its last kFadeSeconds.
constexpr int kClipSeconds = 10;
constexpr int kFadeSeconds = 2;
constexpr int kFrameRate = 30;

using benchsupport::ffmpeg;
using benchsupport::peakMegabytes;

// The font the ffmpeg tool's drawtext uses; the engine lays its text out with its own default face.
inline QString drawtextFont() {
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return QFile::exists(dejavu) ? dejavu : QString();
}

struct Inputs {
    QString clipA;  // kClipSeconds of testsrc2 with a 440 Hz tone
    QString clipB;  // kClipSeconds + kFadeSeconds of SMPTE bars with a 660 Hz tone (the ffmpeg cut needs
                    // the extra seconds to reach the same length after its cross-fade)
    QString music;  // `musicSeconds` of a 880 Hz tone, AAC
};

// Makes the inputs in `dir` at `size` (H.264 + AAC, 30 fps). Answers false when the tool fails.
inline bool makeInputs(const QString& dir, const QSize& size, int musicSeconds, Inputs& inputs) {
    const QString wxh = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    inputs.clipA = dir + "/bench_a_" + wxh + ".mp4";
    inputs.clipB = dir + "/bench_b_" + wxh + ".mp4";
    inputs.music = dir + QStringLiteral("/bench_music_%1.m4a").arg(musicSeconds);
    const QStringList clip = {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                              "-c:a",  "aac",     "-ac",     "2",        "-shortest"};
    auto video = [&](const char* source, int seconds, int hz, const QString& out) {
        if (QFile::exists(out)) return true;
        return ffmpeg(QStringList{"-f", "lavfi", "-i",
                                  QStringLiteral("%1=size=%2:rate=%3:duration=%4")
                                      .arg(QLatin1String(source), wxh)
                                      .arg(kFrameRate)
                                      .arg(seconds),
                                  "-f", "lavfi", "-i",
                                  QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(hz).arg(seconds)} +
                      clip + QStringList{out});
    };
    if (!video("testsrc2", kClipSeconds, 440, inputs.clipA)) return false;
    if (!video("smptehdbars", kClipSeconds + kFadeSeconds, 660, inputs.clipB)) return false;
    if (QFile::exists(inputs.music)) return true;
    return ffmpeg(QStringList{"-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=880:sample_rate=44100:duration=%1").arg(musicSeconds),
                              "-ac", "2", "-c:a", "aac", "-b:a", "128k", inputs.music});
}

inline media::Time seconds(double s) {
    return media::Time::makeWithSeconds(s, 600);
}

// Runs the main loop for `s` seconds of real time (the builder's deferred steps run meanwhile).
inline void runFor(double s) {
    QDeadlineTimer deadline(qint64(s * 1000));
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Runs the main loop until `done` answers true. Answers whether it did within `limitSeconds`.
inline bool runUntil(const std::function<bool()>& done, double limitSeconds) {
    QDeadlineTimer deadline(qint64(limitSeconds * 1000));
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!done()) QThread::msleep(2);
    }
    return done();
}

// The effects in view: the transition between clips (a CPU dissolve unless a GPU code 101 to 159 is
// asked for) and a filter over the whole film (none unless a code is given: 1 to 26 CPU, 101 to 128 GPU).
struct Effects {
    int64_t transition = ZQAVTransitionTypeDissolve;
    int64_t filter = 0;
};

// Fills the (cleared) builder with `totalSeconds` of timeline: clips A and B alternating, every clip
// but the last going into the next by `effects.transition`, a text layer from 1 s to 1 s before the end,
// the music from 0 to the end and, when asked for, `effects.filter` over the whole length. Answers the
// composition's length in seconds.
inline double buildTimeline(ZQAVBuilder& builder, const Inputs& inputs, int totalSeconds,
                            const Effects& effects = {}) {
    builder.clear();
    const int clips = std::max(1, totalSeconds / kClipSeconds);
    QList<std::shared_ptr<ZQAVVideoItem>> added;
    for (int i = 0; i < clips; ++i) {
        const QString path = i % 2 == 0 ? inputs.clipA : inputs.clipB;
        auto item = ZQAVVideoItem::create(QUrl::fromLocalFile(path),
                                          media::TimeRange::make(media::Time::zero(), seconds(kClipSeconds)),
                                          seconds(double(i) * kClipSeconds));
        builder.addAssetWithUpdate(item, false);
        added << item;
    }
    runFor(0.2);  // the coalesced rebuild of the adds without update
    for (int i = 0; i + 1 < added.size(); ++i) added[i]->updateTransitionType(effects.transition);

    const double length = double(clips) * kClipSeconds;
    auto text = ZQAVTextLayerItem::create(QStringLiteral("Veltrane"), 36, seconds(1));
    text->setTimeRange(media::TimeRange::make(media::Time::zero(), seconds(length - 2)));
    builder.addAsset(text);
    auto music = ZQAVAudioItem::create(QUrl::fromLocalFile(inputs.music),
                                       media::TimeRange::make(media::Time::zero(), seconds(length)),
                                       media::Time::zero());
    builder.addAsset(music);
    if (effects.filter != 0) {
        auto filter = ZQAVFilterItem::create(QStringLiteral("Bench filter"), effects.filter, media::Time::zero());
        filter->setTimeRange(media::TimeRange::make(media::Time::zero(), seconds(length)));
        builder.addAsset(filter);
    }
    runFor(1.5);  // the deferred layer creation, seeks and short plays of the adds
    return builder.composition()->duration().seconds();
}

// Starts the OpenGL effects engine as the application does at launch (it needs a display: run under
// xvfb-run on a machine without one). Answers whether it runs; without it the GPU effects and the
// background fill fall back to the CPU.
inline bool startEngine(bool gpu) {
    return gpu && ZQOpenGLTransitionHelper::initDraw();
}

// Before main returns: the builder is a process-wide object that outlives the application object, so its
// player must stop rendering (its worker paints with Qt Gui) while the application still exists.
inline void releaseEngine() {
    ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
    builder.clear();
    builder.player()->stop();
    runFor(0.1);
    ZQAVBuilder::UninitOpenGLDraw();
}

}  // namespace enginebench
