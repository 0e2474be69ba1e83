/*
 * Maps locale names to the framework's short codes, and those codes to English names. A result of
 * GetLangCode can be passed straight to GetLangName. A language outside the name table, such as
 * "ko", still gets a code but then an empty name.
 */
#include "frameworks/ZQCommonUtils/CommLang.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <utility>

QString CommLang::GetSystemLanguage() { return QLocale::system().name(); }

QString CommLang::GetLangCode(const QString& systemLanguage) {
    // "zh-Hant-TW" splits into zh, hant, tw. Empty parts are skipped, so a blank name leaves an
    // empty list, which must be caught before first() is called.
    const QStringList parts =
        systemLanguage.trimmed().toLower().split(QRegularExpression(QStringLiteral("[-_.@]")), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("en");
    const QString language = parts.first();
    if (language == QLatin1String("zh")) {
        // The region is tested before the script, so "zh-Hant-HK" gives hk and not tw; "zh_CN"
        // matches neither test and gives zh.
        if (parts.contains(QLatin1String("hk")) || parts.contains(QLatin1String("mo"))) return QStringLiteral("hk");
        if (parts.contains(QLatin1String("tw")) || parts.contains(QLatin1String("hant"))) return QStringLiteral("tw");
        return QStringLiteral("zh");
    }
    if (language == QLatin1String("ja")) return QStringLiteral("jp");
    if (language == QLatin1String("nb") || language == QLatin1String("nn")) return QStringLiteral("no");
    return language;
}

QString CommLang::GetLangName(const QString& code) {
    // Japanese is listed under both "ja" and "jp", so the plain locale language finds its name
    // too. The comparison is case-sensitive.
    static const std::pair<const char*, const char*> names[] = {
        {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},    {"el", "Greek"},
        {"en", "English"},    {"es", "Spanish"},    {"fi", "Finnish"},   {"fr", "French"},
        {"it", "Italian"},    {"ja", "Japanese"},   {"jp", "Japanese"},  {"nl", "Dutch"},
        {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"}, {"sv", "Swedish"},
        {"tr", "Turkish"},    {"tw", "ChineseTraditional"}, {"hk", "ChineseTraditional"},
        {"zh", "ChineseSimplified"}, {"hu", "Hungarian"}};
    for (const auto& [key, name] : names)
        if (code == QLatin1String(key)) return QString::fromLatin1(name);
    return {};
}

QString CommLang::GetCopyright(const QString& langName) {
    Q_UNUSED(langName);  // one notice line for every language
    return QStringLiteral("Copyright \u00A9 %1 Zentavo. All rights reserved.").arg(QDate::currentDate().year());
}
