/*
 * Keeps the media library in one SQLite table and turns its rows into audio, video and picture
 * records and back. Each access is a task on the SqliteQueue that the caller waits for, so tasks
 * can write straight into the caller's locals. The store is made on first use under a mutex; a
 * damaged file is set aside then, and the report of it waits until instance() has released the
 * lock. Listings pool repeated texts while they run and pass their records on for cover repair
 * once the task is over.
 */
#include "app/library/ZQDatabaseUtil.h"

#include "app/library/DamagedDatabaseFile.h"
#include "app/library/SqliteQueue.h"
#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"
#include "app/project/AppSettings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QSet>

#include <mutex>
#include <utility>

namespace {

// instance() and resetForTesting() lock this before they first touch the store's holder, so the
// mutex is constructed earlier and, at exit, destroyed later than the store.
std::mutex& databaseMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<ZQDatabaseUtil>& databaseInstance() {
    static std::unique_ptr<ZQDatabaseUtil> instance;
    return instance;
}

// The table name is a constant: statements are formatted with it and nothing else.
QString statement(const char* text) {
    // arg fills the lowest marker, so %1 takes the table name while %2 and %3 stay for the
    // caller's own arg call with sort column and direction.
    return QString::fromLatin1(text).arg(ZQDatabaseUtil::kTableName);
}

// Only linkid is a key. Nothing in this definition keeps fid or filepath unique; one row per path
// rests on the check in insertNewResources.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS %1 (linkid INTEGER PRIMARY KEY AUTOINCREMENT, fid text, filename text, "
    "filesize text, filepath text, type integer, duration text, imageformat text, imagepix text, "
    "videoformat text, videopix text, videofps text, videorate text, audioformat text, audiochannel text, "
    "audiohz text, audiorate text, coverpath text)";
// The first five columns follow baseValues, the rest the list that insertResources appends. bind
// refuses a list of the wrong length but cannot notice a wrong order, so change both places
// together; coverpath stands before the audio columns here and after them in the audio statement.
const char* const kInsertVideo =
    "INSERT OR REPLACE INTO %1 (fid, filename, filesize, filepath, type, duration,videoformat, "
    "videopix,videofps,videorate,coverpath,audioformat, audiochannel,audiohz,audiorate) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
const char* const kInsertAudio =
    "INSERT OR REPLACE INTO %1 (fid, filename, filesize, filepath, type, duration,audioformat, "
    "audiochannel,audiohz,audiorate,coverpath) VALUES(?,?,?,?,?,?,?,?,?,?,?)";
const char* const kInsertImage =
    "INSERT OR REPLACE INTO %1 (fid, filename, filesize, filepath, type, imageformat,imagepix, coverpath) "
    "VALUES(?,?,?,?,?,?,?,?)";
// Shared by the insert check, the existence check and the record lookup, so the connection
// prepares it just once.
const char* const kFindByPath = "select * from %1 where filepath = ?";

// The type goes in as qint64 because bind writes NULL for any kind of value it does not list.
QVariantList baseValues(const ZQResourceEntity& record) {
    return {record.fid(), record.fileName(), record.fileSize(), record.filePath(), qint64(record.fileType())};
}

// The texts that many rows of a listing share (sizes, formats, rates, frame sizes) are kept once: a list
// of thousands of records then holds a few hundred of them instead of tens of thousands.
class SharedTexts {
  public:
    QString text(const SqliteRow& row, const char* column) {
        const QString value = row.text(column);
        // Nulls stay out of the set: QString treats null and empty as equal, so a stored null
        // could be handed out for an empty text.
        if (value.isNull()) return value;
        const auto found = texts_.constFind(value);
        // Copies of a QString share their characters, so handing out the stored one lets the
        // freshly decoded duplicate go: a thousand rows saying "aac " hold that text once.
        if (found != texts_.cend()) return *found;
        texts_.insert(value);
        return value;
    }

  private:
    QSet<QString> texts_;
};

// The shared texts of the listing running on this thread; none outside a listing.
thread_local SharedTexts* listingTexts = nullptr;

QString sharedText(const SqliteRow& row, const char* column) {
    return listingTexts ? listingTexts->text(row, column) : row.text(column);
}

// Name, path, cover and fid tend to differ from row to row, so only the size goes through the
// pool. The type is left to entityFromResult, which has already read it to choose the class.
void readBase(ZQResourceEntity& record, const SqliteRow& row) {
    record.setFid(row.text("fid"));
    record.setFileName(row.text("filename"));
    record.setFileSize(sharedText(row, "filesize"));
    record.setFilePath(row.text("filepath"));
    record.setCoverPath(row.text("coverpath"));
}

void readAudio(ResourceMediaFields& record, const SqliteRow& row) {
    record.setDuration(sharedText(row, "duration"));
    record.setAudioFormat(sharedText(row, "audioformat"));
    record.setAudioChannel(sharedText(row, "audiochannel"));
    record.setAudioHz(sharedText(row, "audiohz"));
    record.setAudioBitRate(sharedText(row, "audiorate"));
}

}  // namespace

ZQDatabaseUtil& ZQDatabaseUtil::instance() {
    QVariantMap damageReport;
    ZQDatabaseUtil* store = nullptr;
    {
        std::lock_guard lock(databaseMutex());
        auto& instance = databaseInstance();
        if (!instance) {
            // Opening the file happens under the lock, which is not recursive: nothing that makeDB
            // reaches may call instance().
            instance.reset(new ZQDatabaseUtil());
            // Taken out while still locked, so only the call that made the store posts the report,
            // and only once.
            damageReport = std::exchange(instance->damageReport_, {});
        }
        store = instance.get();
    }
    // Outside the lock: on the main thread the observers run inside post, and may use the store.
    if (!damageReport.isEmpty())
        core::NotificationCenter::defaultCenter().post(kNotificationDamaged, {}, damageReport);
    return *store;
}

// References handed out by instance() are dead after this; the next call opens the file again, in
// the folder AppSettings names by then.
void ZQDatabaseUtil::resetForTesting() {
    std::lock_guard lock(databaseMutex());
    databaseInstance().reset();
}

ZQDatabaseUtil::ZQDatabaseUtil() {
    makeDB();
}

ZQDatabaseUtil::~ZQDatabaseUtil() = default;

void ZQDatabaseUtil::makeDB() {
    const QString path = QDir(AppSettings::pathForDBDir()).filePath(kFileName);
    queue_ = std::make_unique<SqliteQueue>(path);
    // Only a damaged file is moved away. One that is merely unavailable stays, with no connection:
    // the two statements below then fail, as do later calls on this store.
    if (fileState() == SqliteFileState::Damaged) setAsideDamagedFile(path);
    queue_->inDatabase([](SqliteDatabase& db) {
        createTable(db, statement(kCreateTable));
        // Each inserted record is first looked up by path; without the index every lookup would
        // read the whole table.
        db.execute(statement("CREATE INDEX IF NOT EXISTS %1FilePath ON %1 (filepath)"));
    });
}

SqliteFileState ZQDatabaseUtil::fileState() {
    SqliteFileState state = SqliteFileState::Unavailable;
    queue_->inDatabase([&state](SqliteDatabase& db) { state = db.fileState(); });
    return state;
}

void ZQDatabaseUtil::setAsideDamagedFile(const QString& path) {
    queue_.reset();  // the damaged file's connection is closed before the file moves
    const DamagedDatabaseFile::Result kept =
        DamagedDatabaseFile::setAside(path, QDateTime::currentDateTime());
    if (kept.error.isEmpty()) {
        core::SystemLog::warning(
            QStringLiteral("database: the damaged %1 is kept as %2; a new library starts")
                .arg(path, kept.keptPath));
    } else {
        core::SystemLog::error(
            QStringLiteral("database: the damaged %1 stays in place: %2").arg(path, kept.error));
    }
    // Noted whether or not the move worked, and not posted from here, since this still runs under
    // the lock that observers calling instance() would need.
    damageReport_ = {{kDamagedPathKey, path}, {kKeptPathKey, kept.keptPath}};
    // A new, empty library; the damaged file again where it could not move (its connection closes at once).
    queue_ = std::make_unique<SqliteQueue>(path);
}

bool ZQDatabaseUtil::createTable(SqliteDatabase& db, const QString& sql) {
    return db.execute(sql);
}

// A column name cannot be bound to a "?", so the sort type picks from these fixed names; a null
// answer means an unknown sort type.
QString ZQDatabaseUtil::sortColumn(int64_t sortType) {
    switch (sortType) {
        case SortByFileName: return QStringLiteral("filename");
        case SortByDuration: return QStringLiteral("duration");
        case SortByType: return QStringLiteral("type");
        case SortByFid: return QStringLiteral("fid");
        default: return {};
    }
}

// The result of the query is not passed on: a failure part-way leaves the rows read until then.
ZQDatabaseUtil::Records ZQDatabaseUtil::list(const QString& sql, const QVariantList& values) {
    Records records;
    queue_->inDatabase([&](SqliteDatabase& db) {
        SharedTexts shared;
        // Set inside the task because the pointer is thread-local and the rows are read on the
        // queue's thread; set by the caller, it would not be seen there.
        listingTexts = &shared;
        db.query(sql, values, [&records](const SqliteRow& row) {
            records.append(entityFromResult(row));
            return true;
        });
        // The pool dies with this task; a pointer left behind would send the next single lookup to
        // a destroyed object.
        listingTexts = nullptr;
    });
    // After the task, so the list is complete and the queue is free for others again.
    ZQReImageEntity::repairCoversLater(records);
    return records;
}

// No order is asked for, so callers must not count on one.
ZQDatabaseUtil::Records ZQDatabaseUtil::getResourceWithType(int64_t type) {
    if (type == ZQResourceFileTypeAll) return list(statement("select * from %1"), {});
    return list(statement("select * from %1 where type = ?"), {qint64(type)});
}

ZQDatabaseUtil::Records ZQDatabaseUtil::getResourceWithType(int64_t type, int64_t sortType, bool asc) {
    const QString column = sortColumn(sortType);
    // An unknown sort type gives an empty list without running a query.
    if (column.isNull()) return {};
    // Column and direction come from the fixed tables above, never from the caller's text.
    const QString direction = asc ? QStringLiteral("asc") : QStringLiteral("desc");
    if (type == ZQResourceFileTypeAll)
        return list(statement("select * from %1 order BY %2 %3 ").arg(column, direction), {});
    return list(statement("select * from %1 where type = ? order BY %2 %3").arg(column, direction), {qint64(type)});
}

bool ZQDatabaseUtil::insertResource(const std::shared_ptr<ZQResourceEntity>& record) {
    // Nothing to record counts as success, just as null entries in a list are skipped.
    if (!record) return true;
    return insertResources(Records{record});
}

bool ZQDatabaseUtil::insertResources(const Records& records) {
    bool ok = false;
    queue_->inDatabase([&](SqliteDatabase& db) {
        // Takes the write lock at once, so no other connection can add a path between the check
        // and the insert. If it fails there is no transaction to undo, and ok is still false.
        if (!db.execute(QStringLiteral("BEGIN IMMEDIATE"))) return;
        ok = insertNewResources(db, records) && db.execute(QStringLiteral("COMMIT"));
        // All or nothing: one failed check, insert or commit takes back the records already added
        // by this call.
        if (!ok) db.execute(QStringLiteral("ROLLBACK"));
    });
    return ok;
}

bool ZQDatabaseUtil::insertNewResources(SqliteDatabase& db, const Records& records) {
    for (const auto& record : records) {
        if (!record) continue;
        bool exists = false;
        // Runs inside the transaction and so sees the rows this call has just added: the paths a,
        // b, a give two rows, and the second a is skipped.
        const bool checked = db.query(statement(kFindByPath), {record->filePath()}, [&exists](const SqliteRow&) {
            exists = true;
            return false;
        });
        // A failed lookup says nothing about the path, so it stops the batch instead of passing
        // for "not recorded".
        if (!checked) return false;
        if (!exists && !insertResources(db, {record})) return false;
    }
    return true;
}

bool ZQDatabaseUtil::insertResources(SqliteDatabase& db, const Records& records) {
    for (const auto& record : records) {
        // Stays true for a record that is none of the three classes, which is passed over without
        // an error.
        bool ok = true;
        if (const auto video = std::dynamic_pointer_cast<ZQReVideoEntity>(record)) {
            ok = db.execute(statement(kInsertVideo),
                            baseValues(*video) + QVariantList{video->duration(), video->videoFormat(),
                                                              video->videoPixFrame(), video->videoFps(),
                                                              video->videoBitRate(), video->coverPath(),
                                                              video->audioFormat(), video->audioChannel(),
                                                              video->audioHz(), video->audioBitRate()});
        } else if (const auto audio = std::dynamic_pointer_cast<ZQReAudioEntity>(record)) {
            ok = db.execute(statement(kInsertAudio),
                            baseValues(*audio) + QVariantList{audio->duration(), audio->audioFormat(),
                                                              audio->audioChannel(), audio->audioHz(),
                                                              audio->audioBitRate(), audio->coverPath()});
        } else if (const auto image = std::dynamic_pointer_cast<ZQReImageEntity>(record)) {
            ok = db.execute(statement(kInsertImage),
                            baseValues(*image) + QVariantList{image->imageFormat(), image->imagePix(), image->coverPath()});
        }
        if (!ok) return false;
    }
    return true;
}

// True means that the statement ran, even when no row had the fid. The media file itself is not
// touched.
bool ZQDatabaseUtil::deleteResourceForId(const QString& fid) {
    bool ok = false;
    queue_->inDatabase([&](SqliteDatabase& db) { ok = db.execute(statement("DELETE FROM %1 WHERE fid = ?"), {fid}); });
    return ok;
}

bool ZQDatabaseUtil::renameResource(const std::shared_ptr<ZQResourceEntity>& record, const QString& newName) {
    if (!record || newName.isEmpty()) return false;
    bool ok = false;
    queue_->inDatabase([&](SqliteDatabase& db) {
        // Only the stored display name changes; filepath and the record object passed in keep
        // their old values.
        ok = db.execute(statement("UPDATE %1 set filename = ? where fid = ?"), {newName, record->fid()});
    });
    return ok;
}

bool ZQDatabaseUtil::updatePictureFigures(const QString& path, const QString& fileSize,
                                          const QString& imagePix) {
    if (path.isEmpty()) return false;
    bool ok = false;
    queue_->inDatabase([&](SqliteDatabase& db) {
        // Writes both figures to each row with this path, whatever its type. A null text is stored
        // as NULL, so pass the old value for a figure that has not changed.
        ok = db.execute(statement("UPDATE %1 set filesize = ?, imagepix = ? where filepath = ?"),
                        {fileSize, imagePix, path});
    });
    return ok;
}

// A lookup that fails also answers false, the same as a path without a row.
bool ZQDatabaseUtil::isSourceExistWithPath(const QString& path) {
    bool exists = false;
    queue_->inDatabase([&](SqliteDatabase& db) {
        db.query(statement(kFindByPath), {path}, [&exists](const SqliteRow&) {
            exists = true;
            return false;
        });
    });
    return exists;
}

// The type is not checked: a path recorded as audio comes back as an audio record. Unlike list,
// this asks for no cover repair; MediaLibraryStore::imageCoverPath does so itself.
std::shared_ptr<ZQResourceEntity> ZQDatabaseUtil::getImageEntityWithFilePath(const QString& path) {
    std::shared_ptr<ZQResourceEntity> record;
    queue_->inDatabase([&](SqliteDatabase& db) {
        db.query(statement(kFindByPath), {path}, [&record](const SqliteRow& row) {
            record = entityFromResult(row);
            return false;
        });
    });
    return record;
}

// ResourceIdentifier::next calls this while holding its own lock, so a task on the queue must not
// call next(): each could wait for the other. Without a connection the answer is false, which ends
// the search there instead of letting it count on.
bool ZQDatabaseUtil::isFidUsed(const QString& fid) {
    bool used = false;
    queue_->inDatabase([&](SqliteDatabase& db) {
        db.query(statement("select fid from %1 where fid = ? limit 1"), {fid}, [&used](const SqliteRow&) {
            used = true;
            return false;
        });
    });
    return used;
}

// The row is valid only during the callback, so everything needed is copied into the record here.
std::shared_ptr<ZQResourceEntity> ZQDatabaseUtil::entityFromResult(const SqliteRow& row) {
    const int64_t type = row.integer("type");
    if (type == ZQResourceFileTypeAudio) {
        auto audio = ZQReAudioEntity::create();
        readBase(*audio, row);
        readAudio(*audio, row);
        return audio;
    }
    if (type == ZQResourceFileTypeVideo) {
        auto video = ZQReVideoEntity::create();
        readBase(*video, row);
        readAudio(*video, row);
        video->setVideoFormat(sharedText(row, "videoformat"));
        video->setVideoPixFrame(sharedText(row, "videopix"));
        video->setVideoFps(sharedText(row, "videofps"));
        video->setVideoBitRate(sharedText(row, "videorate"));
        return video;
    }
    auto image = ZQReImageEntity::create();
    readBase(*image, row);
    // Any type other than audio or video ends up as a picture record, so the stored number is
    // carried over to keep it from being lost.
    image->setFileType(type);
    image->setImagePix(sharedText(row, "imagepix"));
    image->setImageFormat(sharedText(row, "imageformat"));
    return image;
}
