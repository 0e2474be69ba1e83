/*
 * Turns a ratio code and a list of tracks into archive bytes and back, and moves such bytes to and
 * from disk. On the way in, read checks the path and size and hands the bytes to decode, which
 * unarchives them against the registry's classes and passes the track list through takeTracks. On
 * the way out, encode and Writer::write are separate steps, so the caller checks the archiving
 * result before any file is touched. Refusals in reading and writing share one error domain, and
 * the code tells which stage refused.
 */
#include "app/project/ZQProjectFile.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQTrackModel.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVStackItemArchiveClasses.h"
#include "platform/core/BoundedRead.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace ZQProjectFile {
namespace {

core::Error error(ErrorCode code, const QString& message) {
    return core::Error(kErrorDomain, int(code), message);
}

core::Error damaged(const QString& why) {
    return error(ErrorCode::Damaged, QStringLiteral("The project file is damaged: ") + why);
}

// The tracks of a root array, every entry checked.
core::Error takeTracks(const QVariant& list, QList<std::shared_ptr<ZQTrackModel>>& tracks) {
    if (list.isNull()) return {};  // a dictionary without "archiveList": a project without tracks
    if (list.metaType() != QMetaType::fromType<QVariantList>())
        return damaged(QStringLiteral("the track list is not an array"));
    // Declared outside the track loop, so an item shared by two tracks is caught as well as one
    // listed twice in the same track. The addresses stay unique because the accepted tracks keep
    // their items alive.
    QSet<const ZQAVBaseItem*> seen;
    for (const QVariant& value : list.toList()) {
        auto track = core::objectFromVariant<ZQTrackModel>(value);
        if (!track) return damaged(QStringLiteral("the track list holds something that is no track"));
        for (const auto& item : track->trackItems()) {
            // One object on the timeline twice would be two clips the engine holds once.
            if (seen.contains(item.get())) return damaged(QStringLiteral("an item lies on the timeline twice"));
            seen.insert(item.get());
        }
        // Tracks accepted before a later entry fails stay in the output list; decode empties it on
        // error.
        tracks.append(std::move(track));
    }
    return {};
}

}  // namespace

const core::ArchiveClassRegistry& registry() {
    // Built on the first call and never deleted, so the returned reference stays valid even while
    // other statics are being destroyed at exit.
    static core::ArchiveClassRegistry* const classes = [] {
        auto* made = new core::ArchiveClassRegistry;
        made->registerClass(ZQTrackModel::kClassName,
                            [](core::KeyedUnarchiver& coder) { return ZQTrackModel::createWithCoder(coder); });
        ZQAVBaseItem::registerArchiveClasses(*made);
        ZQAVStackItemArchiveClasses::registerArchiveClasses(*made);
        return made;
    }();
    return *classes;
}

core::ArchivingResult encode(qint64 ratio, const QList<std::shared_ptr<ZQTrackModel>>& tracks) {
    return core::KeyedArchiver::archivedDataWithRootObject(
        QVariantMap{{kArchiveRatioKey, ratio}, {kArchiveListKey, core::variantListFromObjects(tracks)}});
}

Contents decode(const QByteArray& data) {
    Contents contents;
    const core::UnarchivingResult archive = core::KeyedUnarchiver::unarchive(data, registry());
    if (!archive.ok()) {
        // These three codes mean the bytes were not recognised as a keyed archive at all; every
        // other unarchiving error counts as damage.
        const bool notArchive = archive.error.code == int(core::ArchiveErrorCode::EmptyData) ||
                                archive.error.code == int(core::ArchiveErrorCode::NotPropertyList) ||
                                archive.error.code == int(core::ArchiveErrorCode::NotKeyedArchive);
        contents.error = notArchive ? error(ErrorCode::NotAProject,
                                            QStringLiteral("The file is no project: ") + archive.error.message)
                                    : damaged(archive.error.message);
        return contents;
    }
    const QVariant& root = archive.root;
    if (root.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = root.toMap();
        const QVariant ratio = map.value(kArchiveRatioKey);
        // The ratio is a number; anything else reads as 0 (16:9), as a missing one does.
        bool isNumber = false;
        // Strings are excluded because toLongLong would parse them: the text "3" would give 3, but
        // here isNumber stays false and the ratio becomes 0.
        const qint64 code = ratio.typeId() == QMetaType::QString ? 0 : ratio.toLongLong(&isNumber);
        contents.ratio = isNumber ? code : 0;
        contents.error = takeTracks(map.value(kArchiveListKey), contents.tracks);
    } else if (root.metaType() == QMetaType::fromType<QVariantList>()) {
        // The ratio stays unset here, which lets ZQTrackManager leave the builder's ratio as it is
        // instead of applying 0.
        contents.error = takeTracks(root, contents.tracks);
    } else {
        contents.error = error(ErrorCode::NotAProject, QStringLiteral("The archive holds no project"));
    }
    // A caller gets all tracks or none. The ratio may still be set beside an error, so ok() has to
    // be checked first.
    if (!contents.ok()) contents.tracks.clear();
    return contents;
}

Contents read(const QString& path) {
    Contents contents;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        contents.error = error(ErrorCode::Unreadable, QStringLiteral("No file at \"%1\"").arg(path));
        return contents;
    }
    // A folder, pipe or device exists too, and opening a pipe could block.
    if (!info.isFile()) {
        contents.error = error(ErrorCode::Unreadable, QStringLiteral("\"%1\" is not a file").arg(path));
        return contents;
    }
    if (info.size() > kMaxFileSize) {
        contents.error = error(ErrorCode::Unreadable, QStringLiteral("\"%1\" is too large").arg(path));
        return contents;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        contents.error = error(ErrorCode::Unreadable,
                               QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
        return contents;
    }
    const QByteArray data = core::readAtMost(file, kMaxFileSize);
    // The file can grow after its size was first looked up, so the bytes actually obtained are
    // measured again. Exactly 268435456 bytes still pass.
    if (data.size() > kMaxFileSize) {
        contents.error = error(ErrorCode::Unreadable, QStringLiteral("\"%1\" is too large").arg(path));
        return contents;
    }
    return decode(data);
}

QString userMessage(const core::Error& error) {
    // The domain is compared too, since code 4 from another domain need not be a failed write.
    const bool write = error.domain == kErrorDomain && error.code == int(ErrorCode::WriteFailed);
    return AppSettings::GetAppLang(write ? QStringLiteral("project_save_failed")
                                         : QStringLiteral("project_open_failed"));
}

core::Error Writer::write(const QString& path, const QByteArray& data) {
    const auto failed = [&path](const QString& why) {
        return error(ErrorCode::WriteFailed, QStringLiteral("Cannot write \"%1\": %2").arg(path, why));
    };
    if (path.isEmpty()) return failed(QStringLiteral("no path"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
    willWrite(path);
    // The data goes out before the commit: QSaveFile's commit answers success even when its own final
    // flush failed (a full disk, a file-size limit), and would replace the file with a truncated one.
    if (file.write(data) != data.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        // Copied first, because cancelWriting replaces the error text with its own and the real
        // cause would be lost.
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why);
    }
    willCommit(path);
    // Until this succeeds the target is untouched; leaving earlier discards the temporary file
    // when the QSaveFile is destroyed.
    if (!file.commit()) return failed(file.errorString());
    return {};
}

}  // namespace ZQProjectFile
