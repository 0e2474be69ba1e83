#include "TimelineTestSupport.h"

#include "app/project/ZQTrackManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

namespace timelinetest {

void TimelineFixture::SetUp() {
    apptest::AppFixture::SetUp();
    ZQTrackManager::trackManager().setTimeScale(1.0);
}

bool TimelineFixture::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return testsupport::waitUntil(done, timeoutMs);
}

void TimelineFixture::drainAndDelete() {
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TimelineFixture::tempPath(const QString& name) const {
    return QDir(root()).filePath(name);
}

void writeWav(const QString& path, double seconds, int sampleRate, const std::vector<double>& amplitudes,
              double frequency, bool swell) {
    const int channels = int(amplitudes.size());
    const int frames = int(std::lround(seconds * sampleRate));
    QByteArray data;
    data.reserve(frames * channels * 2);
    for (int i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * frequency * double(i) / sampleRate;
        const double level = swell ? std::fabs(std::sin(2.0 * M_PI * double(i) / frames)) : 1.0;
        for (int c = 0; c < channels; ++c) {
            const qint16 v = qint16(std::lround(level * amplitudes[size_t(c)] * 32767.0 * std::sin(phase)));
            char bytes[2];
            qToLittleEndian(v, bytes);
            data.append(bytes, 2);
        }
    }
    auto u32 = [](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        return QByteArray(b, 4);
    };
    auto u16 = [](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        return QByteArray(b, 2);
    };
    QByteArray file = "RIFF" + u32(quint32(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(quint16(channels)) +
                      u32(quint32(sampleRate)) + u32(quint32(sampleRate * channels * 2)) + u16(quint16(channels * 2)) +
                      u16(16) + "data" + u32(quint32(data.size())) + data;
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly)) out.write(file);
}

void Recorder::basicTrackViewasicTrackView(ZQBasicTrackView*, double time) {
    log << QStringLiteral("trimStep:%1").arg(time);
}

void Recorder::basicTrackViewasicDragimage(ZQBasicTrackView*, ZQDragView*) {
    log << QStringLiteral("dragImage");
}

bool Recorder::basicTrackViewaDelete(ZQBasicTrackView*) {
    log << QStringLiteral("delete");
    return deletes;
}

void Recorder::trackMovedViewDrag(ZQTrackMoveView*, QPointF point) {
    dragPoints << point;
    log << QStringLiteral("drag");
}

void Recorder::trackMovedViewDragEnd(ZQTrackMoveView*, QPointF) {
    log << QStringLiteral("dragEnd");
    if (onDragEnd) onDragEnd();
}

}  // namespace timelinetest
