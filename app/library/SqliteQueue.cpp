#include "app/library/SqliteQueue.h"

#include "platform/core/SystemLog.h"

#include <sqlite3.h>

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

SqliteDatabase::SqliteDatabase(const QString& path) : cache_(std::make_unique<Cache>()) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
        core::SystemLog::error(QStringLiteral("database: cannot open %1: %2").arg(path, sqlite3_errmsg(db_)));
        close();
        return;
    }
    sqlite3_busy_timeout(db_, 2000);
    // A damaged or foreign file is left as it is: no statement runs on it, so nothing is ever written.
    bool sound = false;
    query(QStringLiteral("PRAGMA quick_check"), {}, [&sound](const SqliteRow& row) {
        sound = row.text("quick_check") == QLatin1String("ok");
        return false;
    });
    if (!sound) {
        core::SystemLog::error(QStringLiteral("database: %1 is not a sound SQLite database; left untouched").arg(path));
        close();
        return;
    }
    // A write-ahead log with "normal" syncing: a commit no longer waits for the disk twice, and every
    // committed transaction still survives a crash of the program (only a power loss may take the last one).
    query(QStringLiteral("PRAGMA journal_mode=WAL"), {}, [](const SqliteRow&) { return false; });
    execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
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
