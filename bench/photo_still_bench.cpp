// What a photo clip's still costs per composed frame now that every draw looks at its file (one stat) before
// it hands out the picture it keeps, against a plain stat and against drawing the picture anew after the
// file was saved over. Prints `name: value` lines (microseconds per draw, milliseconds per redraw).
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Utils/ZQAVPictureFileKey.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int kDraws = 20000;
const QSizeF kPreviewSize(960, 540);

bool writePicture(const QString& path, QColor colour) {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, "JPEG", 90);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    if (!dir.isValid() || !writePicture(path, Qt::red)) return 1;
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(path), media::Time::zero());
    if (clip->imageRefAtTime(0.0, kPreviewSize).isNull()) return 1;

    QElapsedTimer timer;
    timer.start();
    qint64 sink = 0;
    for (int i = 0; i < kDraws; ++i) sink += clip->imageRefAtTime(i / 30.0, kPreviewSize).cacheKey() & 1;
    const double keptUs = double(timer.nsecsElapsed()) / 1000.0 / kDraws;

    timer.restart();
    for (int i = 0; i < kDraws; ++i) sink += ZQAVPictureFileKey::of(path).stamp.size & 1;
    const double statUs = double(timer.nsecsElapsed()) / 1000.0 / kDraws;

    if (!writePicture(path, Qt::blue)) return 1;
    timer.restart();
    const QImage redrawn = clip->imageRefAtTime(0.0, kPreviewSize);
    const double redrawMs = double(timer.nsecsElapsed()) / 1e6;
    if (redrawn.isNull()) return 1;

    std::printf("photo_still_kept_draw_us: %.3f\n", keptUs);
    std::printf("photo_still_file_stat_us: %.3f\n", statUs);
    std::printf("photo_still_redraw_after_save_ms: %.1f\n", redrawMs);
    return sink < 0 ? 1 : 0;
}
