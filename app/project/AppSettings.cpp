/*
 * Keeps the application's simple settings, builds its folder paths, finds unused file names and
 * holds the services shared across the process. Settings are read and written through
 * ZQUserDefaultKit, each read supplying the default for a value not yet stored. Folder paths are
 * built afresh on each call, and many of the getters create the folder as they answer. The name
 * searches test candidates on the disk but reserve nothing, so a caller should create its file
 * soon after asking. The media library pointer sits in one State object and is read and replaced
 * under its mutex.
 */
#include "app/project/AppSettings.h"

#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "app/project/AppSettingsState.h"
#include "frameworks/ZQCommonUtils/CommUtils.h"
#include "platform/core/Folders.h"
#include "platform/core/ResourceLocator.h"

#include <QDir>
#include <QStandardPaths>

namespace appsettings {

State& state() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static State instance;
    return instance;
}

}  // namespace appsettings

namespace {

// More candidates than any folder holds; a name search never loops for ever.
constexpr int kMaxNameTries = 100000;

QString supportSubfolder(const char* name) {
    const QString path = QDir(AppSettings::applicationSupportDir()).filePath(QString::fromLatin1(name));
    CommUtils::CreateDirectoryAtPath(path);  // a failure is not reported; the path is answered anyway
    return path;
}

// An override root replaces the system's location: with root "/tmp/t" the desktop is
// "/tmp/t/Desktop". Otherwise Qt's location is used, and the name under the home folder serves
// only when Qt reports none. Unlike supportSubfolder, this creates nothing.
QString userFolder(const char* overrideName, QStandardPaths::StandardLocation location) {
    const QString root = core::Folders::overrideRoot();
    if (!root.isEmpty()) return QDir(root).filePath(QString::fromLatin1(overrideName));
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QDir::home().filePath(QString::fromLatin1(overrideName)) : path;
}

QString productFolder() {
    return QDir(AppSettings::documentDir()).filePath(QStringLiteral("Zentavo/Morvella"));
}

}  // namespace

// ---- Settings

QString AppSettings::getSaveTime() {
    // The minutes are stored as text exactly as saveTime received them, so converting and range
    // checking are up to the caller.
    return ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(kKeySaveTime, QStringLiteral("5"));
}

void AppSettings::saveTime(const QString& minutes) {
    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(kKeySaveTime, minutes);
}

bool AppSettings::closeWindowExitProgram() {
    return ZQUserDefaultKit::getFromUserDefaults_BOOLWithDefaultValue(kKeyExitProgram, true);
}

void AppSettings::setCloseWindowExitProgra(bool exits) {
    ZQUserDefaultKit::saveToUserDefaultsForKeyBOOLValue(kKeyExitProgram, exits);
}

QString AppSettings::defoultSaveWork() {
    const QString path = ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(
        kKeyDefoultSaveFilePath, QStringLiteral(""));
    // Reading can also write: a path whose file is gone is erased from the settings, so it is not
    // offered again even if the file comes back later.
    if (!CommUtils::FileExist(path)) {
        clearDefoultSave();
        return QStringLiteral("");
    }
    return path;
}

void AppSettings::setDefoultSavework(const QString& path) {
    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(kKeyDefoultSaveFilePath, path);
}

void AppSettings::clearDefoultSave() {
    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(kKeyDefoultSaveFilePath, QStringLiteral(""));
}

int AppSettings::defaultFrameRatio() {
    // -1 is the answer while no ratio has been stored, so callers must handle it before using the
    // value as a ratio.
    return ZQUserDefaultKit::getFromUserDefaults_IntegerWithDefaultValue(kKeyFrameRatio, -1);
}

void AppSettings::setDefaultFrameRatio(int ratio) {
    ZQUserDefaultKit::saveToUserDefaultsForKeyIngeterValue(kKeyFrameRatio, ratio);
}

int AppSettings::getPlayVolum() {
    return ZQUserDefaultKit::getFromUserDefaults_IntegerWithDefaultValue(kKeyPlayVolum, 100);
}

void AppSettings::setPlayVolum(int volume) {
    ZQUserDefaultKit::saveToUserDefaultsForKeyIngeterValue(kKeyPlayVolum, volume);
}

bool AppSettings::isFirstLaunch() {
    // A missing flag counts as a first launch, and asking does not change it: the answer stays
    // true until false is stored under this key.
    return ZQUserDefaultKit::getFromUserDefaults_BOOLWithDefaultValue(kKeyFirstLaunch, true);
}

// ---- Folders

QString AppSettings::applicationSupportDir() {
    return QDir(core::Folders::applicationSupport()).filePath(QStringLiteral("Morvella"));
}

QString AppSettings::pathForDBDir() {
    return supportSubfolder("database");
}
QString AppSettings::pathForCoverDir() {
    return supportSubfolder("cover");
}
QString AppSettings::pathForThumbDir() {
    return supportSubfolder("thumb");
}
QString AppSettings::pathForSourceThumbDir() {
    return supportSubfolder("srcthumb");
}
QString AppSettings::pathForSourceAnimation() {
    return supportSubfolder("Animation");
}
QString AppSettings::pathForFile() {
    return supportSubfolder("File");
}

QString AppSettings::exportFileDir() {
    const QString path = QDir(productFolder()).filePath(QStringLiteral("Export"));
    CommUtils::CreateDirectoryAtPath(path);
    return path;
}

QString AppSettings::tempFilePathByAppendingPathComponent(const QString& name) {
    // Checked before the path is built, so a refused name creates no folder. Callers must test for
    // the empty answer.
    if (!core::ResourceLocator::isPlainName(name)) return {};
    const QString path = QDir(productFolder()).filePath(QStringLiteral("Temp/") + name);
    CommUtils::CreateDirectoryAtPath(path);
    return path;
}

QString AppSettings::desktopDir() {
    return userFolder("Desktop", QStandardPaths::DesktopLocation);
}
QString AppSettings::documentDir() {
    return core::Folders::documents();
}
QString AppSettings::downloadDir() {
    return userFolder("Downloads", QStandardPaths::DownloadLocation);
}

QString AppSettings::ApplicationDirectory() {
    // This folder lies beside applicationSupportDir, not inside it, because it starts from the
    // data folder itself.
    const QString path = QDir(core::Folders::applicationSupport())
                             .filePath(QStringLiteral("applications/") + AppIdentifyName());
    CommUtils::CreateDirectoryAtPath(path);
    return path;
}

// ---- Names

QString AppSettings::sorceFileNameCount(int n) {
    const QDir desktop(desktopDir());
    // With n = 3 and both VideoEdit_3.ve and VideoEdit_4.ve on the desktop, the answer is
    // "VideoEdit_5", without the extension. A null string comes back when the tries run out.
    for (int k = n, tries = 0; tries < kMaxNameTries; ++k, ++tries) {
        const QString name = QStringLiteral("VideoEdit_%1").arg(k);
        if (!CommUtils::FileExist(desktop.filePath(name + QStringLiteral(".ve")))) return name;
    }
    return {};
}

QString AppSettings::exportFilePath(const QString& path) {
    return exportFilePathWithCount(path, 1);
}

QString AppSettings::exportFilePathWithCount(const QString& path, int count) {
    const QFileInfo info(path);
    const QDir folder = info.dir();
    QString name = info.fileName();
    QString extension;
    const qsizetype dot = name.lastIndexOf('.');
    // Only the last dot splits the name, and a leading dot does not: "a.tar.gz" becomes
    // "a.tar_1.gz", while ".profile" becomes ".profile_1". A name ending in a dot loses it and
    // gets no extension.
    if (dot > 0) {
        extension = name.mid(dot + 1);
        name.truncate(dot);
    }
    // Counts below 1 start at 1. For "clip.mp4" with "clip_1.mp4" present, the second try answers
    // "clip_2.mp4" in the same folder.
    for (int k = count < 1 ? 1 : count, tries = 0; tries < kMaxNameTries; ++k, ++tries) {
        QString candidate = QStringLiteral("%1_%2").arg(name).arg(k);
        if (!extension.isEmpty()) candidate += '.' + extension;
        const QString candidatePath = folder.filePath(candidate);
        // QFileInfo::exists follows links and answers false for one whose target is gone, so the
        // separate link test keeps such a name from being taken as free.
        if (candidatePath != path && !QFileInfo::exists(candidatePath) &&
            !QFileInfo(candidatePath).isSymLink())
            return candidatePath;
    }
    return {};
}

QString AppSettings::title(const QString& title, const QString& keyString) {
    // "Copy" with "Ctrl+C" gets 30 - 4 - 6 = 20 blanks. Texts that together reach 30 characters or
    // more are joined with none, so a caller wanting a gap there must add it. The count is in
    // characters, so columns line up only in a fixed-width font.
    const qsizetype blanks = 30 - title.size() - keyString.size();
    return title + QString(blanks > 0 ? blanks : 0, ' ') + keyString;
}

// ---- Services

void AppSettings::setMediaLibrary(std::shared_ptr<AppMediaLibrary> library) {
    auto& s = appsettings::state();
    QMutexLocker lock(&s.mutex);
    s.mediaLibrary = std::move(library);
}

std::shared_ptr<AppMediaLibrary> AppSettings::mediaLibrary() {
    auto& s = appsettings::state();
    QMutexLocker lock(&s.mutex);
    // The caller gets its own shared pointer, copied under the lock, so the library it holds stays
    // alive even if another is installed meanwhile. It is null until one is installed.
    return s.mediaLibrary;
}

void AppSettings::setSourceIsDraggingOut(bool dragging) {
    appsettings::state().draggingOut = dragging;
}

bool AppSettings::isSourceDraggingOut() {
    return appsettings::state().draggingOut;
}

void AppSettings::resetProcessState() {
    auto& s = appsettings::state();
    // One lock covers the whole reset, so a reader taking the same mutex never sees the code
    // cleared but its tables still filled. The installed media library and the stored settings are
    // left alone; the language must be set up again through AppLanguage before texts are looked
    // up.
    QMutexLocker lock(&s.mutex);
    s.currentCode.clear();
    s.currentTable.clear();
    s.englishTable.clear();
    s.appType.reset();
    s.trackGaid.clear();
    s.draggingOut = false;
}
