/*
 * Drives the engine in real time for end-to-end tests and turns what it produces into numbers a
 * test can compare. Waiting means pumping the Qt event loop, so an export's report or a player's
 * seek can arrive while the test blocks in a helper. Exported files are read back through the
 * thumbnail reader for pictures and the ffmpeg tool for sound, and the measures work on those
 * results. Failures mostly come back as values (a null image, an empty vector, false or an
 * unfinished result), so the caller has to check them.
 */
#include "IntegrationSupport.h"

#include "TestSupport.h"

#include "Veltrane/Edit/ZQAssetThumb.h"
#include "Veltrane/Export/ZQAssetExport.h"
#include "Veltrane/Play/ZQAVPlayerLayer.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/core/ResourceLocator.h"
#include "platform/media/Asset.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cmath>
#include <cstring>
#include <limits>

namespace e2e {

// The previous folder is saved before the locator is redirected, because the destructor puts it
// back. Nested scopes must therefore end in reverse order.
ResourceScope::ResourceScope() : saved_(core::ResourceLocator::resourceDir()) {
    // QImage::save does not create folders, so addImage relies on this one existing.
    QDir(dir_.path()).mkpath("images");
    const QString bundle = testsupport::resourceDir() + "/Veltrane.bundle";
    QFile::link(bundle, dir_.path() + "/Veltrane.bundle");
    core::ResourceLocator::setResourceDir(dir_.path());
}

ResourceScope::~ResourceScope() {
    core::ResourceLocator::setResourceDir(saved_);
}

void ResourceScope::addImage(const QString& name, const QImage& image) {
    image.save(dir_.path() + "/images/" + name + ".png");
}

void runFor(double seconds) {
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the short sleep keeps the wait
        // from spinning a core.
        QThread::msleep(2);
    }
}

// The predicate is called up to twice a round and once more at the end, so it must tolerate
// repeated calls. That last call lets a condition met just as the time runs out still count.
bool runUntil(const std::function<bool()>& done, double limitSeconds) {
    QDeadlineTimer deadline(qint64(limitSeconds * 1000));
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done()) QThread::msleep(2);
    }
    return done();
}

bool ffmpeg(const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(VT_FFMPEG_TOOL),
                  QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// At 600 units a second a frame is 20 units: frame 45 gives 900/600, or 1.5 s.
media::Time frameTime(int frame) {
    return media::Time::make(frame * 20, 600);
}

ExportResult exportTimeline(const QString& path, const QString& resolution) {
    ExportResult result;
    ZQAssetExport exporter;
    exporter.asyncExportWithOutputPath(
        path, resolution, [&](double p) { result.progress.push_back(p); },
        [&](const core::Error& error) {
            result.error = error;
            result.finished = true;
        });
    // On a timeout `finished` stays false, which is how the caller tells a hang from a reported
    // error.
    runUntil([&] { return result.finished; }, 180);
    // The builder is put back after the report.
    runFor(0.1);
    return result;
}

QImage playerFrameAt(ZQAVBuilder& builder, const media::Time& time) {
    auto player = builder.player();
    auto layer = player->playerLayer();
    if (!layer) return {};
    bool sought = false;
    player->seekToTime(time);
    // The seek is exact: the layer shows the frame of that very time once it is composed.
    runUntil(
        [&] {
            const media::PlayerFrame& frame = layer->currentFrame();
            // Until the seek lands the layer may still hold an earlier picture, so only an equal
            // time is accepted.
            sought = !frame.isNull() && frame.time == time;
            return sought;
        },
        20);
    return sought ? layer->currentFrame().image : QImage();
}

QImage fileFrameAt(const QString& path, const media::Time& time) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(path));
    return thumb ? thumb->getGeneratorCGImageAtTime(time) : QImage();
}

double psnr(const QImage& a, const QImage& b) {
    // A null `b` beside a real `a` already fails the size test, so checking `a` covers two null
    // images.
    if (a.size() != b.size() || a.isNull()) return 0;
    // RGB32 stores each pixel as one QRgb, which the scan line casts below depend on.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    auto luma = [](QRgb p) { return 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p); };
    double squared = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const double d = luma(p[col]) - luma(q[col]);
            squared += d * d;
        }
    }
    const double mse = squared / (double(x.width()) * x.height());
    if (mse == 0) return std::numeric_limits<double>::infinity();
    // A luma error of 10 on every pixel gives an mse of 100 and about 28.1 dB.
    return 10 * std::log10(255.0 * 255.0 / mse);
}

int countNear(const QImage& image, const QColor& colour, int tolerance, QRect rect) {
    if (rect.isNull()) rect = image.rect();
    // Clipping keeps pixel() inside the image; a rectangle wholly outside becomes empty and counts
    // 0.
    rect &= image.rect();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance &&
                std::abs(qBlue(p) - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

QColor meanColour(const QImage& image, const QRect& rect) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect r = rect & rgb.rect();
    double red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
        }
    // An empty intersection divides by 1 instead of 0 and yields black.
    const double n = std::max(1, r.width() * r.height());
    return QColor(int(red / n), int(green / n), int(blue / n));
}

std::vector<float> monoSamples(const QString& path) {
    QProcess process;
    process.start(QStringLiteral(VT_FFMPEG_TOOL),
                  {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", path, "-vn", "-ac", "1", "-ar",
                   QString::number(kSampleRate), "-f", "f32le", "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    const QByteArray bytes = process.readAllStandardOutput();
    // The integer division drops an incomplete trailing sample.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

namespace {

std::pair<size_t, size_t> span(const std::vector<float>& samples, double from, double to) {
    const size_t a = std::min(samples.size(), size_t(std::max(0.0, from) * kSampleRate));
    const size_t b = std::min(samples.size(), size_t(std::max(0.0, to) * kSampleRate));
    return {a, std::max(a, b)};
}

}  // namespace

// Correlates the samples with a cosine and a sine at `hz`; hypot makes the result independent of
// the tone's phase. A sine of amplitude A sums to about A·n/2, hence the factor 2/n. Other tones
// cancel best when the window holds whole cycles of both, as 440 and 880 Hz do over one second.
double toneAmplitude(const std::vector<float>& samples, double hz, double from, double to) {
    const auto [a, b] = span(samples, from, to);
    if (b <= a) return 0;
    const double w = 2 * M_PI * hz / kSampleRate;
    double re = 0, im = 0;
    for (size_t i = a; i < b; ++i) {
        re += samples[i] * std::cos(w * double(i));
        im -= samples[i] * std::sin(w * double(i));
    }
    return 2 * std::hypot(re, im) / double(b - a);
}

// A steady sine of amplitude A measures about 0.707·A here, so the result is not directly
// comparable with toneAmplitude.
double rms(const std::vector<float>& samples, double from, double to) {
    const auto [a, b] = span(samples, from, to);
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(b - a));
}

}  // namespace e2e
