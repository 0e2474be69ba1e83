#include "app/library/SqliteQueue.h"

#include "platform/core/SystemLog.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unordered_map>

struct SqliteDatabase::Cache {
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

QString SqliteRow::text(const char* column) const {
    const int index = indexOf(column);
    if (index < 0 || sqlite3_column_type(statement_, index) == SQLITE_NULL) return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, index));
}

int64_t SqliteRow::integer(const char* column) const {
    const int index = indexOf(column);
    return index < 0 ? 0 : sqlite3_column_int64(statement_, index);
}

SqliteRow::SqliteRow(sqlite3_stmt* statement) : statement_(statement) {
    const int count = sqlite3_column_count(statement);
    names_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        names_.emplace_back(name ? name : "");
    }
}

int SqliteRow::indexOf(const char* column) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (sqlite3_stricmp(names_[i].c_str(), column) == 0) return int(i);
    return -1;
}

namespace {

constexpr int kBusyTimeoutMs = 2000;

// The quick integrity check on an open connection; `reason` tells why it is not sound. A read-only
// connection finding a journal to roll back answers Sound for a file with SQLite's header and sets
// `toRollBack`: only a connection that may write can roll it back, and it checks again after.
SqliteFileState checked(sqlite3* db, QString& reason, bool& toRollBack) {
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    QString answer;
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            result = SQLITE_OK;
        }
    }
    reason = result == SQLITE_OK ? answer.simplified() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (result == SQLITE_OK)
        return answer == QLatin1String("ok") ? SqliteFileState::Sound : SqliteFileState::Damaged;
    // The check answers one row at least; none at all says nothing about the file.
    if (result == SQLITE_DONE) return SqliteFileState::Unavailable;
    // A file without SQLite's header is no database, whatever its journal holds.
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) {
        QFile file(QString::fromUtf8(sqlite3_db_filename(db, "main")));
        toRollBack = file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
        if (toRollBack) return SqliteFileState::Sound;
        reason = QStringLiteral("no SQLite header, beside a journal");
        return SqliteFileState::Damaged;
    }
    return SqliteDatabase::stateOfFailure(result);
}

void logState(const QString& path, SqliteFileState state, const QString& reason) {
    if (state == SqliteFileState::Damaged)
        core::SystemLog::error(
            QStringLiteral("database: %1 is damaged or no SQLite database (%2)").arg(path, reason));
    else if (state == SqliteFileState::Unavailable)
        core::SystemLog::error(
            QStringLiteral("database: %1 cannot be used now (%2); left as it is").arg(path, reason));
}

// A first look through a read-only connection, which neither rolls a journal back nor checkpoints a log
// into the file: a file found damaged is still exactly as it was, and so are its companions. The empty
// log and its index that the look made beside a damaged file in write-ahead-log mode are removed again.
SqliteFileState lookAt(const QString& path, bool& toRollBack) {
    const QFileInfo file(path);
    if (!file.exists() || (file.isFile() && file.size() == 0))
        return SqliteFileState::Sound;  // a new library
    const QStringList made = {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    QStringList earlier;
    for (const QString& companion : made)
        if (QFileInfo::exists(companion)) earlier.append(companion);
    sqlite3* look = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &look,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteFileState state = SqliteDatabase::stateOfFailure(opened);
    QString reason = QString::fromUtf8(look ? sqlite3_errmsg(look) : "out of memory");
    if (opened == SQLITE_OK) {
        sqlite3_busy_timeout(look, kBusyTimeoutMs);
        state = checked(look, reason, toRollBack);
    }
    logState(path, state, reason);
    sqlite3_close_v2(look);
    // Only beside a damaged file: beside one in use by another program the index may be that program's.
    if (state == SqliteFileState::Damaged) {
        for (const QString& companion : made)
            if (!earlier.contains(companion)) QFile::remove(companion);
    }
    return state;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const QString& path) : cache_(std::make_unique<Cache>()) {
    bool toRollBack = false;
    fileState_ = lookAt(path, toRollBack);
    if (fileState_ != SqliteFileState::Sound) return;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
        opened != SQLITE_OK) {
        fileState_ = stateOfFailure(opened);
        core::SystemLog::error(QStringLiteral("database: cannot open %1: %2").arg(path, sqlite3_errmsg(db_)));
        close();
        return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // After rolling back the journal the look found, the file is checked again.
    QString reason;
    if (toRollBack) fileState_ = checked(db_, reason, toRollBack);
    if (fileState_ != SqliteFileState::Sound) {
        logState(path, fileState_, reason);
        // A file that is not used is not written: closing leaves its log as it is.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        close();
        return;
    }
    // A write-ahead log with "normal" syncing: a commit no longer waits for the disk twice, and every
    // committed transaction still survives a crash of the program (only a power loss may take the last one).
    query(QStringLiteral("PRAGMA journal_mode=WAL"), {}, [](const SqliteRow&) { return false; });
    execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

SqliteFileState SqliteDatabase::stateOfFailure(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_OK:
            return SqliteFileState::Sound;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return SqliteFileState::Damaged;
        default:
            // Busy, locked, no permission, a read error, no memory...: nothing says the file is bad.
            return SqliteFileState::Unavailable;
    }
}

SqliteDatabase::~SqliteDatabase() {
    close();
}

void SqliteDatabase::close() {
    for (auto& [sql, statement] : cache_->statements) sqlite3_finalize(statement);
    cache_->statements.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3_stmt* SqliteDatabase::prepared(const QString& sql) {
    if (!db_) return nullptr;
    const std::string key = sql.toStdString();
    if (const auto it = cache_->statements.find(key); it != cache_->statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, key.c_str(), int(key.size()), &statement, nullptr) != SQLITE_OK) {
        logFailure(sql);
        sqlite3_finalize(statement);
        return nullptr;
    }
    cache_->statements.emplace(key, statement);
    return statement;
}

bool SqliteDatabase::bind(sqlite3_stmt* statement, const QVariantList& values) {
    if (sqlite3_bind_parameter_count(statement) != values.size()) return false;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        int result = SQLITE_OK;
        switch (value.metaType().id()) {
            case QMetaType::QString: {
                const QString text = value.toString();
                if (text.isNull()) {
                    result = sqlite3_bind_null(statement, i + 1);
                } else {
                    const QByteArray bytes = text.toUtf8();
                    result = sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()),
                                               SQLITE_TRANSIENT);
                }
                break;
            }
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                result = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
                break;
            case QMetaType::Double:
                result = sqlite3_bind_double(statement, i + 1, value.toDouble());
                break;
            default:
                result = sqlite3_bind_null(statement, i + 1);
        }
        if (result != SQLITE_OK) return false;
    }
    return true;
}

bool SqliteDatabase::execute(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = prepared(sql);
    if (!statement || !bind(statement, values)) return false;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    if (result != SQLITE_DONE) logFailure(sql);
    return result == SQLITE_DONE;
}

bool SqliteDatabase::query(const QString& sql, const QVariantList& values,
                           const std::function<bool(const SqliteRow&)>& row) {
    sqlite3_stmt* statement = prepared(sql);
    if (!statement || !bind(statement, values)) return false;
    const SqliteRow current(statement);
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!row(current)) {
            result = SQLITE_DONE;
            break;
        }
    }
    sqlite3_reset(statement);
    if (result != SQLITE_DONE) logFailure(sql);
    return result == SQLITE_DONE;
}

void SqliteDatabase::logFailure(const QString& sql) const {
    core::SystemLog::error(
        QStringLiteral("database: \"%1\" failed: %2").arg(sql, db_ ? sqlite3_errmsg(db_) : "no connection"));
}

SqliteQueue::SqliteQueue(const QString& path) : queue_(QStringLiteral("database")) {
    queue_.sync([this, path] { database_ = std::make_unique<SqliteDatabase>(path); });
}

SqliteQueue::~SqliteQueue() {
    queue_.sync([this] { database_.reset(); });
}

void SqliteQueue::inDatabase(const std::function<void(SqliteDatabase&)>& task) {
    queue_.sync([this, &task] { task(*database_); });
}
