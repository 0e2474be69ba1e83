// ToolFile — the tools kit's file operations: existence tests that tell files from folders, creation,
// moves, copies and removals that refuse folders, listings, attributes, the reveal in the file manager and
// the opening of web addresses (through core::DesktopServices, never a shell), and a short sound. Class
// methods only, no state. File-system failures answer NO, an empty list, 0 or "" and are logged through
// the kit log (ZQToolsLogError); operations that take an error place fill it when it is given.
// The sound and the desktop operations on the main thread; the rest on any thread.
#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class ToolFile {
  public:
    // Error domain of the operations below; codes follow the platform's file errors.
    static inline const QString kErrorDomain = QStringLiteral("ToolFile");
    enum ErrorCode : int { kNoSuchFile = 4, kWriteFailed = 512, kFileExists = 516, kReadFailed = 256 };

    // Refuses to create a file: NO when no file is there. With `append`, writes at its end; else replaces
    // the contents atomically.
    static bool writeData(const QByteArray& data, const QString& path, bool append);
    // PNG, not atomic.
    static bool writeImage(const QImage& image, const QString& path);
    static bool showFileInFinder(const QString& path);
    static void showMultipleFilesInFinder(const QList<QUrl>& fileUrls);
    // A web page in the browser, a file with its default program.
    static bool openFileAtURL(const QUrl& url);
    // Opens the file with the program of that name, found on the executable search path (no shell), as
    // `program -- path`; NO when there is no such program or no such file.
    static bool openFileAtURLWithApplication(const QString& path, const QString& applicationName);

    // Something that is not a folder exists at the path.
    static bool isFileExistsAtPath(const QString& path);
    static bool isFolderExistsAtPath(const QString& path);
    // Creates an empty file (an existing one becomes empty).
    static bool createFileAtPath(const QString& path);
    // Creates the folder and its parents; YES when it is there afterwards.
    static bool createFolderAtPath(const QString& path);
    // The source must be a file; an existing destination is never replaced.
    static bool moveFileFromPath(const QString& from, const QString& to, core::Error* error = nullptr);
    static bool copyFileFormPath(const QString& from, const QString& to, core::Error* error = nullptr);
    static bool removeFileAtPath(const QString& path, core::Error* error = nullptr);
    // Every path below the folder at all depths, relative to it (symbolic links are not followed).
    static QStringList subFileNamesWithFolderPath(const QString& folder);
    static QStringList subFilePathsWithFolderPath(const QString& folder);

    // Keys "NSFileType" ("NSFileTypeRegular", "NSFileTypeDirectory", "NSFileTypeSymbolicLink",
    // "NSFileTypeUnknown"), "NSFileSize" (qint64), "NSFileCreationDate" (when the file system keeps it),
    // "NSFileModificationDate", "NSFilePosixPermissions". Empty when nothing is at the path.
    static QVariantMap getFileAttributesAtPath(const QString& path, core::Error* error = nullptr);
    static QDateTime fileCreateDateAtPath(const QString& path, core::Error* error = nullptr);
    static QDateTime fileModificationDateAtPath(const QString& path, core::Error* error = nullptr);
    static qint64 fileSizeAtPath(const QString& path, core::Error* error = nullptr);
    // "%4.2f %@" in decimal units.
    static QString fileSizeFormatterToString(qint64 bytes);
    // The part of the last component after its last dot; the whole component when it has none.
    static QString fileExtensionAtPath(const QString& path);
    // The last component without its extension.
    static QString fileNameAtPath(const QString& path);
    // The file's MIME type name (this platform's uniform type identifier); "" when unknown.
    static QString fileTypeIdentifierAtURL(const QUrl& url);
    // Plays the resource "<name>.wav" once, without waiting; nothing when there is no such resource or no
    // audio output.
    static void playSoundWithName(const QString& name);
};
