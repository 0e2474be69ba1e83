// core::UserDefaults — the program's settings: typed reads that fall back to a default when the key is
// missing or holds a value of another type, and writes that reach the disk before they return.
// Stored as an INI file (QSettings) at <configuration folder>/Morvella/Morvella.conf; a test points the
// standard store elsewhere with setStandardFilePath(). Keys are taken as they are (including blanks and
// '/', which are escaped, never turned into groups). Thread-safe.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace core {

class UserDefaults {
public:
    explicit UserDefaults(const QString& filePath);

    // The program's store, made on first use.
    static UserDefaults& standard();
    // Points the standard store at another file (tests); an empty path returns to the default place.
    static void setStandardFilePath(const QString& filePath);
    static QString defaultFilePath();

    QString filePath() const;
    bool contains(const QString& key) const;

    bool boolForKey(const QString& key, bool fallback = false) const;
    qint64 integerForKey(const QString& key, qint64 fallback = 0) const;
    double doubleForKey(const QString& key, double fallback = 0.0) const;
    QString stringForKey(const QString& key, const QString& fallback = {}) const;
    QStringList stringListForKey(const QString& key, const QStringList& fallback = {}) const;
    QByteArray dataForKey(const QString& key, const QByteArray& fallback = {}) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);
    void removeObjectForKey(const QString& key);

private:
    QVariant read(const QString& key) const;
    void write(const QString& key, const QVariant& value);

    mutable QMutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace core
