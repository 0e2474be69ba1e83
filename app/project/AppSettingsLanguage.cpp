// AppSettings: the language, its text tables and the language files.
#include "app/project/AppSettings.h"

#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "app/project/AppSettingsState.h"
#include "frameworks/ZQCommonUtils/CommLang.h"
#include "frameworks/ZQCommonUtils/ZQCommonUtils.h"
#include "platform/core/BoundedRead.h"
#include "platform/core/ResourceLocator.h"
#include "platform/core/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace {

// Language files are small texts; anything far larger is not one of them.
constexpr qint64 kMaxLanguageFileBytes = 16 * 1024 * 1024;

// The row order is the order of languageCodes(). The codes are ASCII and the names UTF-8, hence
// the different conversions where they are read. A code listed here also needs its file
// Lan/<code>.txt, or its table stays empty.
const std::pair<const char*, const char*> kLanguageNames[] = {
    {"cs", "Čeština"},    {"da", "Dansk"},    {"de", "Deutsch"},  {"el", "Ελλάδα"},    {"en", "English"},
    {"es", "Español"},    {"fi", "Suomi"},    {"fr", "Français"}, {"it", "Italiano"},  {"ja", "日本語"},
    {"nl", "Nederlands"}, {"no", "Norsk"},    {"pl", "Polski"},   {"pt", "Português"}, {"sv", "Svenska"},
    {"tr", "Türkçe"},     {"tw", "中文繁體"}, {"zh", "中文简体"}, {"hu", "Magyar"}};

bool isKnownCode(const QString& code) {
    return AppSettings::languageCodes().contains(code);
}

// The table under `code` in the language file of `code`; empty (with the log line) when the file is
// missing, unreadable or not the expected JSON.
QHash<QString, QString> loadTable(const QString& code) {
    QHash<QString, QString> table;
    if (!isKnownCode(code)) {
        // A code from the settings becomes part of a path: only the known codes get that far.
        core::SystemLog::warning(QStringLiteral("readLang json data    nil"));
        return table;
    }
    const QString path = core::ResourceLocator::resource(QStringLiteral("Lan/%1.txt").arg(code));
    QFile file(path);
    QByteArray data;
    // The size is checked before reading, and the read gets the same limit because the file may
    // grow between the two. A missing, unopenable, oversized or empty file leaves the data empty
    // for the test below.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() <= kMaxLanguageFileBytes)
        data = core::readAtMost(file, kMaxLanguageFileBytes);
    if (data.isEmpty()) {
        core::SystemLog::warning(QStringLiteral("readLang json data    nil"));
        return table;
    }
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // The texts sit one level down, under the file's own code: Lan/de.txt holds {"de": {"some
    // key": "some text"}}. Text that fails to parse gives a document that is not an object, and so
    // ends in the same warning as a missing code.
    const QJsonValue entry = document.isObject() ? document.object().value(code) : QJsonValue();
    if (!entry.isObject()) {
        core::SystemLog::warning(QStringLiteral("readLang json dic    nil"));
        return table;
    }
    const QJsonObject texts = entry.toObject();
    // Values that are not strings are left out, so a lookup of such a key goes on to the English
    // table.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (it.value().isString()) table.insert(it.key(), it.value().toString());
    return table;
}

QString systemLanguage() {
    auto& s = appsettings::state();
    std::function<QString()> source;
    {
        // The source is copied under the lock and called after its release. The mutex is not
        // recursive, so a source that asked AppSettings for a text or the current code would
        // otherwise block itself.
        QMutexLocker lock(&s.mutex);
        source = s.systemLanguage;
    }
    return source ? source() : CommLang::GetSystemLanguage();
}

// The framework's code of the system language, as the application names languages.
QString systemLanguageCode() {
    // The two renamings come before the table check, because "hk" and "jp" are not in the table
    // and would end as "en". With them "jp" gives "ja", while a code such as "ko" still gives
    // "en".
    QString code = CommLang::GetLangCode(systemLanguage());
    if (code == QLatin1String("hk")) code = QStringLiteral("zh");
    if (code == QLatin1String("jp")) code = QStringLiteral("ja");
    return isKnownCode(code) ? code : QStringLiteral("en");
}

}  // namespace

const QStringList& AppSettings::languageCodes() {
    static const QStringList codes = [] {
        QStringList list;
        for (const auto& [code, name] : kLanguageNames) list.append(QString::fromLatin1(code));
        return list;
    }();
    return codes;
}

QString AppSettings::getLangrageName(const QString& code) {
    for (const auto& [key, name] : kLanguageNames)
        if (code == QLatin1String(key)) return QString::fromUtf8(name);
    return {};
}

// Looks in the current language first, then in English, and returns a null string when neither has
// the key. The text is copied out while the lock is held, since readLang may replace the table,
// and with it the iterator's target, right afterwards.
QString AppSettings::GetAppLang(const QString& key) {
    auto& s = appsettings::state();
    QMutexLocker lock(&s.mutex);
    auto it = s.currentTable.constFind(key);
    if (it != s.currentTable.constEnd()) return *it;
    it = s.englishTable.constFind(key);
    if (it != s.englishTable.constEnd()) return *it;
    return {};
}

QString AppSettings::GetAppLang(const char* key) {
    return GetAppLang(QString::fromLatin1(key));
}

QString AppSettings::appLang() {
    auto& s = appsettings::state();
    QMutexLocker lock(&s.mutex);
    return s.currentCode;
}

// The file is read before the lock is taken, so lookups on other threads do not wait for the disk.
// A failed load still replaces the table, with an empty one, and texts then come from English. The
// current code and the stored setting stay as they are.
void AppSettings::readLang(const QString& code) {
    QHash<QString, QString> table = loadTable(code);
    auto& s = appsettings::state();
    QMutexLocker lock(&s.mutex);
    s.currentTable = std::move(table);
}

void AppSettings::readEnglishLang() {
    QHash<QString, QString> table = loadTable(QStringLiteral("en"));
    auto& s = appsettings::state();
    QMutexLocker lock(&s.mutex);
    s.englishTable = std::move(table);
}

QStringList AppSettings::getAppLangInfos() {
    const QString root = core::ResourceLocator::resourceDir();
    if (root.isEmpty()) return {};
    const QString folder = QDir(root).filePath(QStringLiteral("Lan"));
    QStringList paths;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        {QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // Name filters ignore case by default, so "DE.TXT" passes the listing; the exact suffix test
    // drops it.
    for (const QFileInfo& entry : entries)
        if (entry.suffix() == QLatin1String("txt")) paths.append(entry.absoluteFilePath());
    return paths;
}

// An unknown code changes nothing. The new code is set before getCommAppInfo() runs, because that
// derives the language name from appLang(). The lock is released first, since readLang() and
// getCommAppInfo() take the same mutex.
bool AppSettings::SetAppLanguage(const QString& code) {
    if (!isKnownCode(code)) {
        core::SystemLog::warning(QStringLiteral("unknown language code refused: %1").arg(code.left(16)));
        return false;
    }
    {
        auto& s = appsettings::state();
        QMutexLocker lock(&s.mutex);
        s.currentCode = code;
    }
    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(kKeyAppLanguage, code);
    readLang(code);
    ZQCommonUtils::setAppInfo(getCommAppInfo());
    return true;
}

// Settles the language and loads both tables, English being the fallback for lookups. On a first
// launch the system language is stored and the flag cleared, so that later calls go by the stored
// code.
QString AppSettings::AppLanguage() {
    QString fallback = QStringLiteral("en");
    if (isFirstLaunch()) {
        fallback = systemLanguageCode();
        SetAppLanguage(fallback);
        ZQUserDefaultKit::saveToUserDefaultsForKeyBOOLValue(kKeyFirstLaunch, false);
    }
    QString code = ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(kKeyAppLanguage, fallback);
    // An older "jp" means Japanese; anything else unknown falls back. The corrected code is stored.
    if (code == QLatin1String("jp")) code = QStringLiteral("ja");
    if (!isKnownCode(code)) code = fallback;
    // Compares with what is really stored, so the setting is written only when it differs: a
    // stored "jp" became "ja" above and is saved once, and a missing setting is filled in.
    if (code != ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(kKeyAppLanguage, QString()))
        ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(kKeyAppLanguage, code);
    {
        auto& s = appsettings::state();
        QMutexLocker lock(&s.mutex);
        s.currentCode = code;
    }
    readLang(code);
    readEnglishLang();
    return code;
}

void AppSettings::setSystemLanguageSource(std::function<QString()> source) {
    auto& s = appsettings::state();
    QMutexLocker lock(&s.mutex);
    s.systemLanguage = std::move(source);
}
