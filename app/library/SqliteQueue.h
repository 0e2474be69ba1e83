// SqliteQueue — one SQLite connection owned by one serial thread (core::SerialQueue). Every use is a task
// run on that thread while the caller waits (`inDatabase`), so statements never overlap and the connection
// is only ever touched by its own thread. Values are always bound to "?" parameters, never formatted into
// SQL; prepared statements are cached per SQL text. A sound file is kept in write-ahead-log mode with
// "normal" syncing (a commit waits for the disk at most once; a committed transaction survives a crash of
// the program). Opening first looks at an existing file through a read-only connection (no journal rolled
// back, no log checkpointed), and tells a damaged or foreign file (SQLite finds it corrupt, or no database
// at all) from one that cannot be used now (locked by another program, unreadable, a failing disk). Either
// way the file and its companions stay exactly as they were: there is no connection and every statement
// fails. Setting a damaged file aside is the owner's choice (see ZQDatabaseUtil).
//
// Owned by one object; inDatabase may be called from any thread but not from inside one of its own tasks
// with the expectation of a second connection (it runs inline there).
//
//   SqliteQueue queue(path);
//   queue.inDatabase([&](SqliteDatabase& db) { ok = db.execute("DELETE FROM Library WHERE fid = ?", {fid}); });
#pragma once

#include "platform/core/SerialQueue.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// What opening a database file found.
enum class SqliteFileState {
    Sound,        // in use
    Damaged,      // corrupt, or not an SQLite database at all: it will never open
    Unavailable,  // busy, locked, unreadable or failing to read: it may open later, and is left as it is
};

// The current row of a query, by column name. Valid only inside the row callback.
class SqliteRow {
  public:
    explicit SqliteRow(sqlite3_stmt* statement);
    // Null for a NULL column or an unknown name.
    QString text(const char* column) const;
    int64_t integer(const char* column) const;

  private:
    int indexOf(const char* column) const;
    sqlite3_stmt* statement_;
    std::vector<std::string> names_;  // the result's column names, copied once per query
};

// The connection as seen from inside a task of its queue.
class SqliteDatabase {
  public:
    explicit SqliteDatabase(const QString& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    SqliteFileState fileState() const { return fileState_; }
    // The state that an open or a check ending with this SQLite result code (primary or extended) means.
    static SqliteFileState stateOfFailure(int resultCode);
    // Runs a statement that returns no rows; false (reason logged) when it fails.
    bool execute(const QString& sql, const QVariantList& values = {});
    // Runs a query and calls `row` for each row in order until it answers false; false when it fails.
    bool query(const QString& sql, const QVariantList& values, const std::function<bool(const SqliteRow&)>& row);

  private:
    sqlite3_stmt* prepared(const QString& sql);
    bool bind(sqlite3_stmt* statement, const QVariantList& values);
    void logFailure(const QString& sql) const;
    void close();

    sqlite3* db_ = nullptr;
    SqliteFileState fileState_ = SqliteFileState::Unavailable;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

class SqliteQueue {
  public:
    explicit SqliteQueue(const QString& path);
    ~SqliteQueue();
    SqliteQueue(const SqliteQueue&) = delete;
    SqliteQueue& operator=(const SqliteQueue&) = delete;

    // Runs `task` on the queue's thread with the connection and waits for it.
    void inDatabase(const std::function<void(SqliteDatabase&)>& task);

  private:
    std::unique_ptr<SqliteDatabase> database_;  // made, used and destroyed on the queue's thread
    core::SerialQueue queue_;
};
