/*
 * Wraps Qt's file classes in static functions that test the path first and turn a failure into
 * false, an empty value or a logged core::Error. Moves, copies, removals and writeData go through
 * isFileExistsAtPath, which is what keeps folders out of them. The date and size getters read the
 * one map built by getFileAttributesAtPath, and the name functions share lastComponent. Revealing
 * files and opening addresses go to core::DesktopServices, while opening with a named program
 * starts a process directly.
 */
#include "ZQToolsKit/Tools/ToolFile.h"

#include "ZQToolsKit/Tools/SoundPlayer.h"
#include "ZQToolsKit/Tools/ToolString.h"
#include "ZQToolsKit/Tools/ZQToolsLog.h"
#include "platform/core/DesktopServices.h"
#include "platform/core/ResourceLocator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Hands a failure to the caller's place and to the kit log.
bool fail(core::Error* place, int code, const QString& message) {
    // The result is fixed at false so that callers can return this call directly. A null place
    // only skips the copy; the log entry is still made.
    const core::Error error(ToolFile::kErrorDomain, code, message);
    if (place) *place = error;
    ZQToolsLogError(error);
    return false;
}

// Trailing slashes go first, since "/a/b/" would otherwise end in an empty component; it gives
// "b". A lone "/" is kept by the size test and gives "".
QString lastComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/')) trimmed.chop(1);
    return trimmed.section('/', -1);
}

}  // namespace

bool ToolFile::writeData(const QByteArray& data, const QString& path, bool append) {
    // Both ways of writing below would create a missing file, so this test is what limits the
    // function to existing ones.
    if (!isFileExistsAtPath(path)) return false;
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        return file.write(data) == data.size();
    }
    // QSaveFile collects the data in a temporary file and swaps it in on commit(), so a return
    // before that leaves the old contents whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data) != data.size()) return false;
    return file.commit();
}

bool ToolFile::writeImage(const QImage& image, const QString& path) {
    if (image.isNull() || path.isEmpty()) return false;
    // The format is named explicitly, so a path ending in ".jpg" also receives PNG data.
    return image.save(path, "PNG");
}

bool ToolFile::showFileInFinder(const QString& path) {
    if (path.isEmpty()) return false;
    return core::DesktopServices::instance().revealInFileManager(path);
}

void ToolFile::showMultipleFilesInFinder(const QList<QUrl>& fileUrls) {
    // One reveal request per local file; other addresses are skipped and the results are dropped.
    for (const QUrl& url : fileUrls)
        if (url.isLocalFile()) core::DesktopServices::instance().revealInFileManager(url.toLocalFile());
}

bool ToolFile::openFileAtURL(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    return core::DesktopServices::instance().openUrl(url);
}

bool ToolFile::openFileAtURLWithApplication(const QString& path, const QString& applicationName) {
    if (path.isEmpty() || applicationName.isEmpty() || !QFileInfo::exists(path)) return false;
    // A bare program name only: a path in the name would let a caller start anything.
    if (applicationName.contains('/')) return false;
    // Gives the full path of the program, or empty when it is not found. The final answer tells
    // whether the process started, not whether it could open the file.
    const QString program = QStandardPaths::findExecutable(applicationName);
    if (program.isEmpty()) return false;
    // "--" ends the program's options, so a file named like an option ("-rf", "--help") stays a file.
    return QProcess::startDetached(program, {QStringLiteral("--"), path});
}

bool ToolFile::isFileExistsAtPath(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // QFileInfo follows symbolic links: a link to a file counts as a file, a link to a folder does
    // not, and a dangling link does not exist here.
    return info.exists() && !info.isDir();
}

bool ToolFile::isFolderExistsAtPath(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

bool ToolFile::createFileAtPath(const QString& path) {
    if (path.isEmpty()) return false;
    QFile file(path);
    // Opening is the whole work; the file closes when the object goes out of scope. The parent
    // folder must already exist.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool ToolFile::createFolderAtPath(const QString& path) {
    if (path.isEmpty()) return false;
    // mkpath also succeeds when the folder is already there. There is no error place to fill, so a
    // failure goes to the log alone.
    if (QDir().mkpath(path) && isFolderExistsAtPath(path)) return true;
    return fail(nullptr, kWriteFailed, QStringLiteral("cannot create the folder %1").arg(path));
}

bool ToolFile::moveFileFromPath(const QString& from, const QString& to, core::Error* error) {
    // A missing source or a folder answers false before an error is made, so the error place stays
    // untouched.
    if (!isFileExistsAtPath(from)) return false;
    if (to.isEmpty()) return fail(error, kWriteFailed, QStringLiteral("no destination for %1").arg(from));
    // exists() looks through a link and answers false for a dangling one; without isSymLink() such
    // a link would pass for a free name.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return fail(
            error, kFileExists,
            QStringLiteral(
                "\"%1\" couldn't be moved to \"%2\" because an item with the same name already exists.")
                .arg(lastComponent(from), to));
    QFile file(from);
    // QFile::rename falls back to copying and then removing the source where a plain rename is
    // impossible, as between file systems.
    if (file.rename(to)) return true;
    return fail(error, kWriteFailed,
                QStringLiteral("cannot move %1 to %2: %3").arg(from, to, file.errorString()));
}

bool ToolFile::copyFileFormPath(const QString& from, const QString& to, core::Error* error) {
    if (!isFileExistsAtPath(from)) return false;
    if (to.isEmpty()) return fail(error, kWriteFailed, QStringLiteral("no destination for %1").arg(from));
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return fail(
            error, kFileExists,
            QStringLiteral(
                "\"%1\" couldn't be copied to \"%2\" because an item with the same name already exists.")
                .arg(lastComponent(from), to));
    // An object rather than the static QFile::copy, because errorString() is read from it after a
    // failure.
    QFile file(from);
    if (file.copy(to)) return true;
    return fail(error, kWriteFailed,
                QStringLiteral("cannot copy %1 to %2: %3").arg(from, to, file.errorString()));
}

bool ToolFile::removeFileAtPath(const QString& path, core::Error* error) {
    if (!isFileExistsAtPath(path)) return false;
    // For a link to a file, the link is removed and its target stays.
    QFile file(path);
    if (file.remove()) return true;
    return fail(error, kWriteFailed, QStringLiteral("cannot remove %1: %2").arg(path, file.errorString()));
}

QStringList ToolFile::subFileNamesWithFolderPath(const QString& folder) {
    if (!isFolderExistsAtPath(folder)) return {};
    const QDir root(folder);
    QStringList names;
    // Hidden adds dot files, System adds entries such as sockets and dangling links. The order is
    // the file system's, unsorted.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names.append(root.relativeFilePath(it.next()));
    return names;
}

QStringList ToolFile::subFilePathsWithFolderPath(const QString& folder) {
    QStringList paths;
    // Names are joined to the folder as given, so a relative folder yields relative paths.
    const QDir root(folder);
    for (const QString& name : subFileNamesWithFolderPath(folder)) paths.append(root.filePath(name));
    return paths;
}

QVariantMap ToolFile::getFileAttributesAtPath(const QString& path, core::Error* error) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    // A dangling link fails exists() but still gets attributes, hence the isSymLink() exception
    // here and in the next test.
    if (!info.exists() && !info.isSymLink()) return {};
    if (!info.isReadable() && !info.isSymLink()) {
        fail(error, kReadFailed, QStringLiteral("cannot read the attributes of %1").arg(path));
        return {};
    }
    QVariantMap attributes;
    // The link test comes first because isDir() and isFile() describe the link's target.
    const char* type = info.isSymLink() ? "NSFileTypeSymbolicLink"
                       : info.isDir()   ? "NSFileTypeDirectory"
                       : info.isFile()  ? "NSFileTypeRegular"
                                        : "NSFileTypeUnknown";
    attributes.insert(QStringLiteral("NSFileType"), QString::fromLatin1(type));
    attributes.insert(QStringLiteral("NSFileSize"), info.size());
    // Without a birth time the key is left out, and fileCreateDateAtPath then gives an invalid
    // QDateTime.
    if (info.birthTime().isValid()) attributes.insert(QStringLiteral("NSFileCreationDate"), info.birthTime());
    attributes.insert(QStringLiteral("NSFileModificationDate"), info.lastModified());
    attributes.insert(QStringLiteral("NSFilePosixPermissions"), static_cast<int>(info.permissions()));
    return attributes;
}

QDateTime ToolFile::fileCreateDateAtPath(const QString& path, core::Error* error) {
    return getFileAttributesAtPath(path, error).value(QStringLiteral("NSFileCreationDate")).toDateTime();
}

QDateTime ToolFile::fileModificationDateAtPath(const QString& path, core::Error* error) {
    return getFileAttributesAtPath(path, error).value(QStringLiteral("NSFileModificationDate")).toDateTime();
}

qint64 ToolFile::fileSizeAtPath(const QString& path, core::Error* error) {
    // A missing key converts to 0, so 0 stands for an empty file as well as for no file.
    return getFileAttributesAtPath(path, error).value(QStringLiteral("NSFileSize")).toLongLong();
}

QString ToolFile::fileSizeFormatterToString(qint64 bytes) {
    // 1500000 bytes give "1.50 MB".
    return ToolString::formatSizeFromByteWithDecimalCount(bytes, 2);
}

QString ToolFile::fileExtensionAtPath(const QString& path) {
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf('.');
    // "a.tar.gz" gives "gz". A leading dot counts here, so ".profile" gives "profile".
    return dot >= 0 ? name.mid(dot + 1) : name;
}

QString ToolFile::fileNameAtPath(const QString& path) {
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf('.');
    // Position 0 is excluded so that ".profile" keeps its whole name; "a.tar.gz" gives "a.tar".
    return dot > 0 ? name.left(dot) : name;
}

QString ToolFile::fileTypeIdentifierAtURL(const QUrl& url) {
    if (!url.isValid() || !url.isLocalFile()) return QStringLiteral("");
    const QString path = url.toLocalFile();
    if (!QFileInfo::exists(path)) return QStringLiteral("");
    // For content it does not recognise the database answers with its default type, which becomes
    // "" below.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("");
}

void ToolFile::playSoundWithName(const QString& name) {
    // The name becomes part of a resource path, so it has to pass as a plain name first.
    if (!core::ResourceLocator::isPlainName(name)) return;
    QString path = core::ResourceLocator::resource(name + QStringLiteral(".wav"));
    if (path.isEmpty())
        path = core::ResourceLocator::resource(QStringLiteral("sounds/") + name + QStringLiteral(".wav"));
    kit::SoundPlayer::play(path);
}
