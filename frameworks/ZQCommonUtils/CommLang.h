// CommLang — the system's language and the framework's language codes: GetSystemLanguage() gives the
// system locale name ("zh_HK", "en_US"), GetLangCode() turns it into the framework's code ("hk", "en";
// the framework's own codes are "tw" and "hk" for the Chinese of Taiwan and Hong Kong, "jp" for Japanese),
// GetLangName() names a code, GetCopyright() gives the notice line for a language name. Any thread.
#pragma once

#include <QString>

class CommLang {
public:
    static QString GetSystemLanguage();
    // The code of a locale name such as "de_DE", "zh-Hant-TW" or "ja"; "en" for an empty name.
    static QString GetLangCode(const QString& systemLanguage);
    // The English name of a code ("de" → "German"); empty for an unknown code.
    static QString GetLangName(const QString& code);
    static QString GetCopyright(const QString& langName);
};
