// Helpers for the media suites: read the frame number the fixtures paint into their top-left block,
// make extra inputs with the ffmpeg tool, compare audio with a reference tone.
#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

namespace mediatest {

// Mean grey of the block's inner part (the fixtures' block is 32x32 at the top-left; the frame number text
// sits right of it).
inline double meanGrey(const QImage& image, QRect rect = QRect(4, 4, 24, 24)) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            sum += (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
            ++n;
        }
    return n ? sum / n : -1;
}

// The fixtures paint video-range luma 16 + 3 * frame, so full-range grey 255 * 3 * frame / 219.
inline int frameNumberFromGrey(double grey) { return int(std::lround(grey * 219.0 / (255.0 * 3.0))); }
inline int frameNumber(const QImage& image, QRect rect = QRect(4, 4, 24, 24)) {
    return frameNumberFromGrey(meanGrey(image, rect));
}

// Runs the ffmpeg tool with `args` (quiet, overwriting); answers whether it succeeded.
inline bool runFfmpeg(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(VT_FFMPEG_TOOL),
                  QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    if (!process.waitForFinished(60000)) return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Lag (in samples, within +/- maxLag) at which `signal` best matches a sine of `frequency` at `rate`
// starting with phase 0 at sample 0, checked over `count` samples from `from`.
inline int bestSineLag(const std::vector<float>& signal, int channels, double frequency, int rate, int from, int count,
                       int maxLag) {
    int best = 0;
    double bestScore = -1e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double score = 0;
        for (int i = from; i < from + count; ++i)
            score += signal[size_t(i) * channels] * std::sin(2 * M_PI * frequency * (i - lag) / rate);
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

}  // namespace mediatest
