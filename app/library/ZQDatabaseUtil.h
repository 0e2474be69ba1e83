// ZQDatabaseUtil — the media library's store: the SQLite file "database/ZEDezodu.sqlite" with its one table
// "Library", one row per imported file. Lists records by kind (optionally sorted by one of four fixed
// columns), stores a record once per file path, renames, deletes by fid and finds a record by path,
// turning each row back into a ZQReVideoEntity, ZQReAudioEntity or ZQReImageEntity.
//
// A process-wide singleton; every method may be called from any thread and is synchronous: its statements
// run on the store's one serial thread (SqliteQueue) while the caller waits. The file keeps a write-ahead
// log (see SqliteQueue) and an index on the file path, which the path checks use.
//
// A damaged or foreign file found on opening is set aside beside itself with its log (DamagedDatabaseFile;
// no byte of it is lost) and a new, empty library starts at its path, so that imports work again; the store
// then posts kNotificationDamaged once, from the thread that opened it (observers get it on the main
// thread), naming the file and its kept copy, for the user to be told. When the file cannot be moved, the
// notification says so (no kept path) and the store works as below. A file that cannot be used now (locked
// by another program, unreadable) is never moved: lists are empty and every other method answers NO or nil.
//
// Listing reads no media file: picture rows whose covers are gone are repaired in the background
// (ZQReImageEntity::repairCoversLater).
//
//   auto videos = ZQDatabaseUtil::instance().getResourceWithType(ZQResourceFileTypeVideo, 0, true);
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class SqliteDatabase;
class SqliteQueue;
class SqliteRow;
enum class SqliteFileState;

class ZQDatabaseUtil {
  public:
    using Records = QList<std::shared_ptr<ZQResourceEntity>>;

    // The sort columns by code; any other code is refused.
    enum SortType : int64_t { SortByFileName = 0, SortByDuration = 1, SortByType = 2, SortByFid = 3 };

    static inline const QString kTableName = QStringLiteral("Library");
    static inline const QString kFileName = QStringLiteral("ZEDezodu.sqlite");
    // Posted when opening found the file damaged; user info: the file's path and where it is kept now
    // (empty when it could not be moved).
    static inline const QString kNotificationDamaged = QStringLiteral("NotificationMediaLibraryDamaged");
    static inline const QString kDamagedPathKey = QStringLiteral("path");
    static inline const QString kKeptPathKey = QStringLiteral("keptPath");

    // Made on first use; opens (or creates) the file and its table, setting a damaged file aside.
    static ZQDatabaseUtil& instance();
    // Closes the store; the next instance() opens the file of the current folders again. Tests only.
    static void resetForTesting();

    ~ZQDatabaseUtil();
    ZQDatabaseUtil(const ZQDatabaseUtil&) = delete;
    ZQDatabaseUtil& operator=(const ZQDatabaseUtil&) = delete;

    // Records of one kind (0: every kind), oldest row first; empty when there are none.
    Records getResourceWithType(int64_t type);
    // Records sorted by one column, ascending or descending; empty for a sort code outside the table.
    Records getResourceWithType(int64_t type, int64_t sortType, bool asc);
    // Stores the record unless its file path is already stored; the check and the insert are one
    // transaction. YES when stored or already there (and for a record of no known kind); NO on failure.
    bool insertResource(const std::shared_ptr<ZQResourceEntity>& record);
    // Stores a batch (an import's records) in one transaction, each unless its file path is already stored
    // (also by an earlier record of the batch): the batch waits for the disk once, not once per record.
    // YES when every record is stored or already there; NO, with nothing of the batch stored, on failure.
    bool insertResources(const Records& records);
    // Removes every row with this fid; YES when the statement ran.
    bool deleteResourceForId(const QString& fid);
    // Changes the row's file name only; NO at once for an empty name.
    bool renameResource(const std::shared_ptr<ZQResourceEntity>& record, const QString& newName);
    // Sets the size text and pixel size of the rows of this file path (a picture saved over since its
    // import); YES when the statement ran.
    bool updatePictureFigures(const QString& path, const QString& fileSize, const QString& imagePix);
    bool isSourceExistWithPath(const QString& path);
    // The record of the first row with this file path, of whatever kind; nullptr when none.
    std::shared_ptr<ZQResourceEntity> getImageEntityWithFilePath(const QString& path);
    // Whether some row holds this fid (new records take the next free number).
    bool isFidUsed(const QString& fid);

    // The column name of a sort code; null for a code outside the table.
    static QString sortColumn(int64_t sortType);

  private:
    ZQDatabaseUtil();
    void makeDB();
    SqliteFileState fileState();
    // Moves the damaged file aside and opens a new one at its path; keeps the report for instance().
    void setAsideDamagedFile(const QString& path);
    static bool createTable(SqliteDatabase& db, const QString& statement);
    static bool insertResources(SqliteDatabase& db, const Records& records);
    // Inside a transaction: each record whose path is not stored yet is written; false on a failure.
    static bool insertNewResources(SqliteDatabase& db, const Records& records);
    static std::shared_ptr<ZQResourceEntity> entityFromResult(const SqliteRow& row);
    Records list(const QString& sql, const QVariantList& values);

    std::unique_ptr<SqliteQueue> queue_;
    QVariantMap damageReport_;  // kNotificationDamaged's user info, until instance() posts it
};
