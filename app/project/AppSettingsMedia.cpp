// AppSettings: the media and file helpers of the libraries, the timeline and the dialogs.
#include "app/project/AppSettings.h"

#include "ZQToolsKit/Tools/SoundPlayer.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ResourceLocator.h"
#include "platform/core/SystemLog.h"
#include "platform/core/WorkerPool.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

// Returns before the file is written, and a failure is not reported to the caller. The worker
// holds its own copies of the image and path. An existing file is replaced only by commit(), so a
// failed encoding leaves it untouched.
void AppSettings::saveImage(const QImage& image, const QString& path) {
    if (image.isNull() || path.isEmpty()) return;
    core::WorkerPool::global().async([image, path] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        if (image.save(&file, "JPEG", 80)) file.commit();
    });
}

QImage AppSettings::thumbImageWithImagePath(const QString& path) {
    const auto library = mediaLibrary();
    if (!library || path.isEmpty()) return {};
    const QString cover = library->imageCoverPath(path);
    return cover.isEmpty() ? QImage() : QImage(cover);
}

QString AppSettings::getThumbWithFilePath(const QString& path, double seconds) {
    const double safe = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    const long long whole = static_cast<long long>(safe);
    // Times are cut down to quarter seconds, so that near positions share one picture: 12.8 s
    // gives whole 12 and 0.8 * 4 = 3.2, cut to 3, hence "12-3.jpg". The folder is named by the
    // hash of the media path.
    const long long quarter = static_cast<long long>((safe - static_cast<double>(whole)) * 4.0);
    return QDir(pathForThumbDir())
        .filePath(kit::StringExtension::md5(path) + QStringLiteral("/%1-%2.jpg").arg(whole).arg(quarter));
}

// Lists one level only, sorted by name, and leaves out names that start with a dot.
QStringList AppSettings::getAllFilesAtFolderPath(const QString& folder) {
    if (folder.isEmpty()) return {};
    QStringList paths;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Regular files only: reading a pipe, socket or device named like a movie would wait forever.
    for (const QFileInfo& entry : entries)
        if (!entry.fileName().startsWith('.') && entry.isFile()) paths.append(entry.absoluteFilePath());
    return paths;
}

void AppSettings::importFileWithSourcePath(const QString& path) {
    const auto library = mediaLibrary();
    if (!library) {
        core::SystemLog::warning(QStringLiteral("import: no media library to record %1").arg(path));
        return;
    }
    // A path already recorded ends here, without a second entry or a reload notification.
    if (path.isEmpty() || library->isSourceExistWithPath(path)) return;
    const QString animation = pathForSourceAnimation();
    // The slash keeps a sibling folder whose name merely begins the same, such as "anim2" beside
    // "anim", from counting as inside.
    if (path == animation || path.startsWith(animation + '/')) return;
    // The first matching type wins, so a path is recorded at most once.
    if (kit::StringExtension::isVideoType(path))
        library->insertResource(path, AppMediaLibrary::kVideo);
    else if (kit::StringExtension::isAudioType(path))
        library->insertResource(path, AppMediaLibrary::kAudio);
    else if (kit::StringExtension::isImageType(path))
        library->insertResource(path, AppMediaLibrary::kPicture);
    core::NotificationCenter::defaultCenter().post(kNotificationReloadResource);
}

void AppSettings::playAudio() {
    // The chime ships as "success.m4a" and "success.wav"; the WAV form plays without a decoder back end.
    QString path = core::ResourceLocator::resource(QStringLiteral("sounds/success.wav"));
    if (path.isEmpty()) path = core::ResourceLocator::resource(QStringLiteral("success.wav"));
    kit::SoundPlayer::play(path);
}
