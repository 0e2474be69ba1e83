// ZQUserDefaultKit — the application's door to its persistent settings (core::UserDefaults::standard()):
// reads with a default value and writes that reach the disk before they return. The typed reads with a
// default go through the stored value's text form, so a value present but not numeric reads as 0, NO or
// 0.0 (never as the default) and a number stored as text ("15") reads as a number. Arrays are stored as
// keyed-archive data (core::KeyedArchiver), as the project file is. Class methods and plain functions, no
// state of its own; any thread (the store locks itself).
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVariant>

class ZQUserDefaultKit {
  public:
    static double getFromUserDefaults_Double(const QString& key);
    static double getFromUserDefaults_DoubleWithDefaultValue(const QString& key, double defaultValue);
    static qint32 getFromUserDefaults_Integer(const QString& key);
    static qint32 getFromUserDefaults_IntegerWithDefaultValue(const QString& key, qint32 defaultValue);
    static bool getFromUserDefaults_BOOL(const QString& key);
    static bool getFromUserDefaults_BOOLWithDefaultValue(const QString& key, bool defaultValue);
    // The stored value unchanged; invalid when absent.
    static QVariant getFromUserDefaults_NSString(const QString& key);
    static QString getFromUserDefaults_NSStringWithDefaultValue(const QString& key,
                                                                const QString& defaultValue);
    // The stored value unchanged (an array saved by the kit comes back as its archive data).
    static QVariant getFromUserDefaults_Array(const QString& key);
    // The value unarchived from the stored data; the default when absent, empty, not data or unreadable.
    static QVariant getFromUserDefaults_ArrayWithDefaultValue(const QString& key,
                                                              const QVariant& defaultValue);
    static QVariant getFromUserDefaults_Object(const QString& key);
    // The stored data; null when the value is not data.
    static QByteArray getFromUserDefaults_Data(const QString& key);

    static void saveToUserDefaultsForKeyBOOLValue(const QString& key, bool value);
    static void saveToUserDefaultsForKeyIngeterValue(const QString& key, qint32 value);
    static void saveToUserDefaultsForKeyObjectValue(const QString& key, const QVariant& value);
    static void saveToUserDefaultsForKeyDoubleValue(const QString& key, double value);
    static void saveToUserDefaultsForKeyNSStringValue(const QString& key, const QString& value);
    static void saveToUserDefaultsForKeyArrayValue(const QString& key, const QVariant& array);
};

// Plain functions of the kit. Saves take (value, key) and answer whether the store was written; reads take
// (key, default) and answer the default whenever the store gives nothing usable.
QVariant ZQUserDefaultsArray(const QString& key, const QVariant& defaultValue);
bool ZQUserDefaultsSaveArray(const QVariant& array, const QString& key);
bool ZQUserDefaultsSaveInteger(qint64 value, const QString& key);
bool ZQUserDefaultsSaveBool(bool value, const QString& key);
bool ZQUserDefaultsSaveDouble(double value, const QString& key);
bool ZQUserDefaultsSaveRect(const QRectF& rect, const QString& key);
// Stores a string, number, boolean, data or list; a value of another kind is refused (NO).
bool ZQUserDefaultsSaveObject(const QVariant& value, const QString& key);
// Stores the keyed archive of the value; NO and nothing stored when it cannot be archived.
bool ZQUserDefaultsSaveArchivedObject(const QVariant& value, const QString& key);
QVariant ZQUserDefaultsString(const QString& key, const QVariant& defaultValue);
QVariant ZQUserDefaultsObject(const QString& key, const QVariant& defaultValue);
qint64 ZQUserDefaultsInteger(const QString& key, qint64 defaultValue);
bool ZQUserDefaultsBool(const QString& key, bool defaultValue);
double ZQUserDefaultsDouble(const QString& key, double defaultValue);
QRectF ZQUserDefaultsRect(const QString& key, const QRectF& defaultValue);
QByteArray ZQUserDefaultsData(const QString& key, const QByteArray& defaultValue);
QVariant ZQUserDefaultsArchivedObject(const QString& key, const QVariant& defaultValue);
