// photo_export_bench — a photo clip exported alone, as a slideshow's picture is: a 4 s clip of one photo
// on a 16:9 timeline, shown in the preview and then exported by the engine (ZQAVBuilder, its player and
// ZQAssetExport, as the application drives them) at 1280x720. Photos made by the benchmark with detail
// over the whole picture (gradients, shapes, lines, text and grain, as a camera gives, rather than a flat
// colour that compresses to nothing):
//
//   2mp         1632 x 1224   a small photo, the reference
//   48mp        8000 x 6000   a phone's full-resolution photo
//   64mp        8192 x 8192   the largest picture the program accepts
//   12mp        4000 x 3000   a phone's usual photo
//   12mp_heic   4000 x 3000   the same photo as a phone's HEIC (heif-enc from the 12mp JPEG)
//   24mp        6000 x 4000   a camera's 3:2 photo, drawn at 1080 x 720 over the fill like its twin below
//   24mp_small  1800 x 1200   the same picture scaled down, the 24 MP one's reference
//   24mp_heic   6000 x 4000   the 24mp photo as a HEIC (heif-enc from its JPEG)
//   48mp_heic   8000 x 6000   the 48mp photo as a HEIC (heif-enc from its JPEG)
//
// As in the program, the preview shows the clip first: once the photo is on the timeline the builder's
// player is sought to its start, so the preview's compositor draws the photo at the preview's size (a 4:3
// photo at 480 x 360 in the 640 x 360 frame), and the export is asked for kPreviewLeadSeconds later, while
// a large photo's decode for the preview may still run; the export draws it at its own size (960 x 720).
//
// Each export runs in a process of its own, so its peak memory (the child's maximum resident set) is its
// own. Printed for each photo: the export's wall time from the request to its completion, the processor
// time of the process from the preview's seek to the export's end (the preview's decode and the
// export's together), its peak memory and the number of decodes of the photo's file; then the ratio of
// the 48 MP and 64 MP wall times to the 2 MP one, and of each photo that has a twin to its twin's (a HEIC
// to its JPEG, the 24 MP photo to its small twin). With --runs N each photo is exported N times, in turn,
// and the median wall and processor times, the highest peak and the most decodes are printed. The goals:
// the 48 MP export within 1.3 times the 2 MP one's wall time and within 600 MB; the 64 MP one completes on
// two busy cores; the HEICs within 1.15 (12 MP), 1.2 (24 MP) and 1.3 (48 MP, within 600 MB too) times
// their JPEG twins' wall times; the 24 MP photo within 1.3 times its small twin's:
//
//   photo_export_bench [--runs N] [--only 2mp,48mp,...,48mp_heic] [--no-gpu] [folder]
//   photo_export_bench --one PHOTO OUT [--no-gpu]      (one export, used above)
//   taskset -c 0,1 photo_export_bench --only 64mp      (beside two busy loops on cores 0 and 1)
//
// The OpenGL effects engine is started as the application starts it (it needs a display: run under
// xvfb-run -a); --no-gpu leaves it off. The photos are kept in the work folder between runs (made again
// when missing).
#include "EngineBenchTimeline.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Export/ZQAssetExport.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVDrawnPictureStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using benchsupport::figure;
using benchsupport::Measured;
using benchsupport::runMeasured;
using enginebench::runFor;
using enginebench::runUntil;

namespace {

constexpr double kClipSeconds = 4.0;
const char* const kExportSize = "1280x720";
// How long after the preview is sought the export is asked for (as a user who adds a photo and exports).
constexpr double kPreviewLeadSeconds = 1.5;

struct Photo {
    const char* name;
    QSize size;
    // The photo this one is timed against (printed as <name>_to_<reference>_wall_ratio).
    const char* reference = nullptr;
    // A HEIC made from the reference's JPEG, of the same size.
    bool heic = false;
    // The picture made at this size and scaled down to `size`, so that a small twin holds the same content.
    QSize scaledFrom = {};
};
const Photo kPhotos[] = {
    {"2mp", QSize(1632, 1224)},
    {"48mp", QSize(8000, 6000)},
    {"64mp", QSize(8192, 8192)},
    {"12mp", QSize(4000, 3000)},
    {"12mp_heic", QSize(4000, 3000), "12mp", true},
    {"24mp", QSize(6000, 4000), "24mp_small"},
    {"24mp_small", QSize(1800, 1200), nullptr, false, QSize(6000, 4000)},
    {"24mp_heic", QSize(6000, 4000), "24mp", true},
    {"48mp_heic", QSize(8000, 6000), "48mp", true},
};

QString photoPath(const QString& dir, const Photo& photo) {
    return dir + QStringLiteral("/photo_%1.%2")
                     .arg(QLatin1String(photo.name), QLatin1String(photo.heic ? "heic" : "jpg"));
}

// A photograph's worth of detail at every scale: a four-colour gradient, a few thousand shapes and lines
// in random colours, lines of text, and grain on every pixel. The same seed makes the same picture.
QImage detailedPicture(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(48);
    const auto colour = [&random] {
        return QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256));
    };
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, size.width(), size.height());
        sky.setColorAt(0, QColor(32, 48, 96));
        sky.setColorAt(0.4, QColor(208, 160, 112));
        sky.setColorAt(0.7, QColor(64, 96, 32));
        sky.setColorAt(1, QColor(128, 192, 240));
        painter.fillRect(image.rect(), sky);
        const int side = std::max(size.width(), size.height());
        for (int i = 0; i < 3000; ++i) {
            QColor fill = colour();
            fill.setAlpha(160);
            painter.setBrush(fill);
            painter.setPen(QPen(colour(), 1 + random.bounded(side / 400 + 1)));
            const int w = 4 + random.bounded(side / 12), h = 4 + random.bounded(side / 12);
            const QRect box(random.bounded(size.width()), random.bounded(size.height()), w, h);
            if (i % 3 == 0)
                painter.drawEllipse(box);
            else if (i % 3 == 1)
                painter.drawRect(box);
            else
                painter.drawLine(box.topLeft(), box.bottomRight());
        }
        QFont font;
        for (int i = 0; i < 400; ++i) {
            font.setPixelSize(8 + random.bounded(side / 40 + 1));
            painter.setFont(font);
            painter.setPen(colour());
            painter.drawText(QPoint(random.bounded(size.width()), random.bounded(size.height())),
                             QStringLiteral("Veltrane %1").arg(i));
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(17)) - 8;
            const auto channel = [grain](int value) { return std::clamp(value + grain, 0, 255); };
            row[x] = qRgb(channel(qRed(row[x])), channel(qGreen(row[x])), channel(qBlue(row[x])));
        }
    }
    return image;
}

// Writes the photo as a camera's JPEG (quality 90) unless it is there already.
bool makePhoto(const QString& path, const Photo& photo) {
    if (QFile::exists(path)) return true;
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (photo.scaledFrom.isEmpty()) return writer.write(detailedPicture(photo.size));
    return writer.write(detailedPicture(photo.scaledFrom)
                            .scaled(photo.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Encodes the JPEG twin as a HEIC with heif-enc at its default quality (about half the JPEG's bytes, as a
// phone's HEIC is), unless it is there already.
bool makeHeic(const QString& path, const QString& jpeg) {
    if (QFile::exists(path)) return true;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(VT_HEIF_ENC_TOOL), {"-o", path, jpeg});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0 && QFile::exists(path);
}

struct Export {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int decodes = 0;  // of the photo's file, by the preview and the export together
    QString error;
};

// Places the photo alone on the cleared timeline for kClipSeconds, shows it in the preview and exports it
// to `out`.
Export exportPhoto(const QString& photoPath, const QString& out) {
    ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
    builder.clear();
    runFor(0.2);
    auto photo = ZQAVPhotoItem::create(QUrl::fromLocalFile(photoPath), media::Time::zero());
    photo->setTimeRange(
        media::TimeRange::make(media::Time::zero(), media::Time::makeWithSeconds(kClipSeconds, 600)));
    builder.addAssetWithUpdate(photo, false);
    runFor(1.0);  // the coalesced rebuild of the add

    Export result;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    builder.player()->seekToTime(media::Time::zero());  // the preview shows the clip's first frame
    runFor(kPreviewLeadSeconds);

    bool finished = false;
    core::Error error;
    ZQAssetExport exporter;
    QElapsedTimer timer;
    timer.start();
    exporter.asyncExportWithOutputPath(out, QString::fromLatin1(kExportSize), {}, [&](const core::Error& e) {
        error = e;
        finished = true;
    });
    runUntil([&] { return finished; }, 3600);
    result.wallSeconds = double(timer.nsecsElapsed()) / 1e9;
    getrusage(RUSAGE_SELF, &after);
    result.cpuSeconds = benchsupport::cpuSeconds(after) - benchsupport::cpuSeconds(before);
    for (const auto& decode : ZQAVCommonUtil::drawnPictures().decodes())
        if (decode.path == photoPath) ++result.decodes;
    result.ok = finished && error.isNull();
    result.error = finished ? error.toString() : QStringLiteral("the export did not end");
    return result;
}

int runOne(const QString& photoPath, const QString& out, bool gpu) {
    const bool gpuOn = enginebench::startEngine(gpu);
    const Export run = exportPhoto(photoPath, out);
    enginebench::releaseEngine();
    std::printf("gpu_effects: %d\n", gpuOn ? 1 : 0);
    if (!run.ok) {
        std::fprintf(stderr, "photo_export_bench: the export of %s failed: %s\n", qPrintable(photoPath),
                     qPrintable(run.error));
        return 1;
    }
    std::printf("wall_seconds: %.2f\n", run.wallSeconds);
    std::printf("cpu_seconds: %.2f\n", run.cpuSeconds);
    std::printf("decodes: %d\n", run.decodes);
    std::fflush(stdout);
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("VT_AUDIO_SINK", "silent");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help"))) {
        QStringList names;
        for (const Photo& photo : kPhotos) names << QLatin1String(photo.name);
        std::printf("photo_export_bench [--runs N] [--only %s] [--no-gpu] [folder]\n"
                    "  each photo shown in the preview, then exported at %s, N times in turn (default 1);\n"
                    "  the photos are made in the folder (a temporary one by default) and kept there\n"
                    "photo_export_bench --one PHOTO OUT [--no-gpu]   one export in this process\n",
                    qPrintable(names.join(',')), kExportSize);
        return 0;
    }
    const bool gpu = !args.removeAll(QStringLiteral("--no-gpu"));
    if (args.size() == 3 && args[0] == "--one") return runOne(args[1], args[2], gpu);
    int runs = 1;
    QStringList only;
    QString dir;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--only" && i + 1 < args.size())
            only = args[++i].split(',');
        else
            dir = args[i];
    }
    QTemporaryDir temp;
    if (dir.isEmpty()) dir = temp.path();

    struct Result {
        std::vector<double> walls, cpus;
        double peak = 0, decodes = 0;
    };
    std::vector<const Photo*> chosen;
    for (const Photo& photo : kPhotos)
        if (only.isEmpty() || only.contains(QLatin1String(photo.name))) chosen.push_back(&photo);
    std::vector<Result> results(chosen.size());
    for (const Photo* photo : chosen) {
        const QString path = photoPath(dir, *photo);
        // A HEIC is encoded from its reference's JPEG, made first.
        const Photo jpeg = photo->heic ? Photo{photo->reference, photo->size} : *photo;
        const bool made =
            makePhoto(photoPath(dir, jpeg), jpeg) && (!photo->heic || makeHeic(path, photoPath(dir, jpeg)));
        if (!made) {
            std::fprintf(stderr, "photo_export_bench: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s_photo: %dx%d, %.1f MB file\n", photo->name, photo->size.width(), photo->size.height(),
                    double(QFile(path).size()) / 1e6);
    }
    std::printf("export_size: %s\n", kExportSize);
    std::printf("clip_seconds: %.0f\n", kClipSeconds);
    std::printf("runs: %d\n", runs);
    std::fflush(stdout);

    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const QString name = QLatin1String(chosen[k]->name);
            const Measured measured =
                runMeasured(QCoreApplication::applicationFilePath(),
                            QStringList{"--one", photoPath(dir, *chosen[k]), dir + "/out_" + name + ".mp4"} +
                                (gpu ? QStringList() : QStringList{"--no-gpu"}));
            if (!measured.ok) {
                std::fprintf(stderr, "photo_export_bench: the %s export failed (wait status %d)\n",
                             qPrintable(name), measured.status);
                return 1;
            }
            if (run == 0 && k == 0)
                std::printf("gpu_effects: %.0f\n", figure(measured.output, "gpu_effects"));
            results[k].walls.push_back(figure(measured.output, "wall_seconds"));
            results[k].cpus.push_back(figure(measured.output, "cpu_seconds"));
            results[k].peak = std::max(results[k].peak, measured.peakMegabytes);
            results[k].decodes = std::max(results[k].decodes, figure(measured.output, "decodes"));
        }
    }

    double reference = 0;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        const char* name = chosen[k]->name;
        const double wall = median(results[k].walls);
        if (QLatin1String(name) == QLatin1String("2mp")) reference = wall;
        std::printf("%s_wall_seconds: %.2f\n", name, wall);
        std::printf("%s_cpu_seconds: %.2f\n", name, median(results[k].cpus));
        std::printf("%s_peak_memory_mb: %.0f\n", name, results[k].peak);
        std::printf("%s_decodes: %.0f\n", name, results[k].decodes);
    }
    if (reference > 0) {
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            if (QLatin1String(chosen[k]->name) == QLatin1String("2mp")) continue;
            std::printf("%s_to_2mp_wall_ratio: %.2f\n", chosen[k]->name,
                        median(results[k].walls) / reference);
        }
    }
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        if (!chosen[k]->reference) continue;
        for (std::size_t j = 0; j < chosen.size(); ++j)
            if (QLatin1String(chosen[j]->name) == QLatin1String(chosen[k]->reference))
                std::printf("%s_to_%s_wall_ratio: %.2f\n", chosen[k]->name, chosen[k]->reference,
                            median(results[k].walls) / median(results[j].walls));
    }
    return 0;
}
