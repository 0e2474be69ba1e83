/*
 * Keeps settings in an INI file through QSettings, with typed getters and setters as thin layers
 * over read() and write(), which escape the key and take the lock. Values can come back from the
 * file as plain text, so a getter judges the variant's type or text and hands back the fallback
 * when it does not fit. The shared store and its path override sit in function statics under a
 * mutex of their own, separate from the mutex_ that guards one store's QSettings.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/Folders.h"
#include "platform/core/SystemLog.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace core {
namespace {

// QSettings reads '/' and '\' in a key as group separators; percent-encoding keeps every key flat and
// leaves plain keys (letters, digits, '.', '_', '-', blanks) readable in the file.
QString settingsKey(const QString& key) {
    // '%' is escaped too, so different keys stay different: "a/b" becomes "a%2Fb", while a key
    // that is literally "a%2Fb" becomes "a%252Fb". The result is plain ASCII, so fromLatin1 loses
    // nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(key, " .-_~", "/\\%"));
}

// Guards both the store pointer and the path override. Being function statics, all three exist
// from their first use, whatever the order of static initialisation.
QMutex& standardMutex() {
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<UserDefaults>& standardStore() {
    static std::unique_ptr<UserDefaults> store;
    return store;
}

QString& standardPathOverride() {
    static QString path;
    return path;
}

template <typename T>
T convertedOr(const QVariant& value, T fallback) {
    if (!value.isValid()) return fallback;
    // convert() changes the variant in place, so it works on a copy.
    QVariant copy = value;
    if (!copy.convert(QMetaType::fromType<T>())) return fallback;
    return copy.value<T>();
}

}  // namespace

UserDefaults::UserDefaults(const QString& filePath) {
    // The result is not checked here; a folder that cannot be made shows up when write() looks at
    // the status.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

UserDefaults& UserDefaults::standard() {
    QMutexLocker lock(&standardMutex());
    auto& store = standardStore();
    const QString wanted =
        standardPathOverride().isEmpty() ? defaultFilePath() : standardPathOverride();
    // The path is compared on each call, so a new override takes effect at the next standard(),
    // which replaces the store.
    if (!store || store->filePath() != wanted) store = std::make_unique<UserDefaults>(wanted);
    return *store;
}

void UserDefaults::setStandardFilePath(const QString& filePath) {
    QMutexLocker lock(&standardMutex());
    standardPathOverride() = filePath;
}

QString UserDefaults::defaultFilePath() {
    return QDir(Folders::configuration()).filePath("Morvella/Morvella.conf");
}

QString UserDefaults::filePath() const {
    QMutexLocker lock(&mutex_);
    return settings_->fileName();
}

QVariant UserDefaults::read(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return settings_->value(settingsKey(key));
}

// An invalid variant means "remove the key", which is how removeObjectForKey() works.
void UserDefaults::write(const QString& key, const QVariant& value) {
    QMutexLocker lock(&mutex_);
    if (value.isValid())
        settings_->setValue(settingsKey(key), value);
    else
        settings_->remove(settingsKey(key));
    // Syncing under the lock puts the change on disk before the setter returns. A failure is only
    // logged, as the setters return nothing.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        SystemLog::error(QStringLiteral("user defaults: cannot write %1").arg(settings_->fileName()));
}

bool UserDefaults::contains(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return settings_->contains(settingsKey(key));
}

bool UserDefaults::boolForKey(const QString& key, bool fallback) const {
    const QVariant value = read(key);
    // INI files hold text; only the words a bool is written as count as one.
    const QString text = value.toString().toLower();
    // Both a real bool and its text form are accepted; other text, such as "2", gives the
    // fallback.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (text == "true" || text == "1" || text == "yes") return true;
    if (text == "false" || text == "0" || text == "no") return false;
    return fallback;
}

qint64 UserDefaults::integerForKey(const QString& key, qint64 fallback) const {
    const QVariant value = read(key);
    bool ok = false;
    // Whole numbers are parsed first because a double cannot hold every 64-bit value. Text such as
    // "3.7" fails here, parses as a double below and is cut to 3.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (ok) return number;
    const double real = value.toString().trimmed().toDouble(&ok);
    return ok ? static_cast<qint64>(real) : fallback;
}

double UserDefaults::doubleForKey(const QString& key, double fallback) const {
    bool ok = false;
    const double number = read(key).toString().trimmed().toDouble(&ok);
    return ok ? number : fallback;
}

QString UserDefaults::stringForKey(const QString& key, const QString& fallback) const {
    const QVariant value = read(key);
    // Lists and byte data would otherwise convert to some string, so they are turned away before
    // the conversion.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList ||
        value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QByteArray)
        return fallback;
    return convertedOr<QString>(value, fallback);
}

QStringList UserDefaults::stringListForKey(const QString& key, const QStringList& fallback) const {
    const QVariant value = read(key);
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList)
        return value.toStringList();
    return fallback;
}

QByteArray UserDefaults::dataForKey(const QString& key, const QByteArray& fallback) const {
    const QVariant value = read(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : fallback;
}

void UserDefaults::setBool(const QString& key, bool value) { write(key, value); }
void UserDefaults::setInteger(const QString& key, qint64 value) { write(key, value); }
void UserDefaults::setDouble(const QString& key, double value) { write(key, value); }
void UserDefaults::setString(const QString& key, const QString& value) { write(key, value); }
void UserDefaults::setStringList(const QString& key, const QStringList& value) {
    // A list is always stored as a list, even with one entry (QSettings would store that as text).
    write(key, QVariant::fromValue(QVariantList(value.begin(), value.end())));
}
void UserDefaults::setData(const QString& key, const QByteArray& value) { write(key, value); }
void UserDefaults::removeObjectForKey(const QString& key) { write(key, QVariant()); }

}  // namespace core
