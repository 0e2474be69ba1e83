// ToolString — the tools kit's string operations: JSON texts, URLs from typed text, dates and durations
// as text, base64, MD5, renaming to a free path, sizes in decimal units (1 KB = 1000 bytes; the string
// extension's sizes step by 1024 and stay apart). Class methods only, no state; any thread. Nothing
// raises: a failure gives a null QString (nil), an invalid QVariant, NO or 0. Numbers are formatted
// without the user's locale.
#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

class ToolString {
  public:
    // Pretty-printed JSON (UTF-8 text) of a QVariantMap or QVariantList; null when it is neither or
    // cannot be written as JSON.
    static QString dictionaryToJson(const QVariant& object);
    // The top-level value of the JSON text: a QVariantMap or QVariantList. Null text gives an invalid
    // QVariant; a parse error logs "json解析失败：<error>" to the system log and gives an invalid QVariant.
    static QVariant dictionaryWithJsonString(const QString& text);
    // Trimmed of blanks and tabs; "http://" put in front when there is no "://"; only http and https.
    static QUrl smartURLForString(const QString& text);
    static bool isSuperString(const QString& string, const QString& subString);
    static QString replaceString(const QString& string, const QString& from, const QString& to);
    static bool isEqualIgnoreCase(const QString& a, const QString& b);
    static bool isEqual(const QString& a, const QString& b);

    // "yyyy-MM-dd HH:mm:ss" in local time.
    static QString stringFromDate(const QDateTime& date);
    // The locale's date (medium style, no time), a blank and "HH:mm:ss".
    static QString stringFromDateWithLocalization(const QDateTime& date);
    static QString stringFromDateFormatterString(const QDateTime& date, const QString& pattern);
    // "%02d:%02d:%02d", "00:00:00" when not above 0.
    static QString stringFromDuration(double seconds);
    // "%02d:%02d:%02d.%03d" from milliseconds, "00:00:00.000" when not above 0.
    static QString stringFromDurationWithMS(double milliseconds);
    // Seconds of a clock text ("01:02:03.5" → 3723); 0 without ":".
    static qint64 secondFromString(const QString& text);

    static QString trim(const QString& text);
    // Trims the characters of `characterSet` at both ends; an empty set trims as trim().
    static QString trimWithCustomCharacterSet(const QString& text, const QString& characterSet);

    // A path no existing file occupies: "a.mp4" → "a(1).mp4" → "a(2).mp4"... Callers pass 0. Empty
    // when no free name is found within a sane number of tries.
    static QString renameFromFilePath(const QString& path, int renameCount = 0);
    // The same for folders: "/x/dir" → "/x/dir(1)".
    static QString renameFromDirectory(const QString& path, int renameCount = 0);

    // Standard base64 of ASCII text; empty for text that is not pure ASCII.
    static QString base64String(const QString& text);
    static QString base64Encode(const QString& text);
    // Decodes base64 (tab, line feed, form feed, carriage return and blank skipped) and reads the bytes as
    // UTF-8; null for bad input.
    static QString base64Decode(const QString& text);
    // MD5 of the UTF-8 bytes up to the first zero byte, 32 lower-case hexadecimal digits.
    static QString md5(const QString& text);
    // The substring at [start, start + length); null when the range lies outside the text.
    static QString substring(const QString& text, quint64 start, quint64 length);

    static QString getOSversion();
    static QString getOSLanguage();

    // Bytes in decimal units ("KB" to "TB") with 1 to 4 decimals ("%4.<n>f %@"), other counts as 0.
    // Counts beyond 1000 TB stay in TB.
    static QString formatSizeFromByteWithDecimalCount(qint64 bytes, int decimalCount);
    static QString formatSizeFromByte(qint64 bytes);

    static QString getGUID();
    // The user's cache folder (the XDG cache folder, or "Caches" under core::Folders' override root).
    static QString getTempDir();
    static QString getUniqeNameInTempDirWithExtenionName(const QString& extension);
};
