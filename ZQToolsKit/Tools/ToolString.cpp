/*
 * Converts between texts and JSON, URLs, dates, durations, base64 and sizes, and finds free file
 * names. Several functions keep null apart from empty: null input gives null output, and null also
 * marks a failure. The two renaming loops ask ToolFile whether a candidate exists and take its
 * name apart with ToolFile's functions, while ToolFile formats its sizes here. getTempDir and
 * getGUID together supply the unique temporary path.
 */
#include "ZQToolsKit/Tools/ToolString.h"

#include "ZQToolsKit/Tools/LocaleDate.h"
#include "ZQToolsKit/Tools/NumberFormat.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "platform/core/Folders.h"
#include "platform/core/Md5.h"
#include "platform/core/SystemLog.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUuid>

#include <cmath>

namespace {

// More candidates than any real folder holds; stops a pathological name from looping for ever.
constexpr int kMaxRenameTries = 100000;

bool isAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0x7f) return false;
    return true;
}

// The "(n - 1)" → "(n)" step of the renaming; n == 0 appends "(1)".
QString nextName(const QString& name, int n) {
    // Starting from 0, "a" becomes "a(1)". At n == 1 there is no "(0)" to replace, so the same
    // name is tested once more, and n == 2 turns it into "a(2)".
    if (n == 0) return name + QStringLiteral("(1)");
    QString next = name;
    // Replaces each occurrence, so "a(1)(1)" becomes "a(2)(2)".
    return next.replace(QStringLiteral("(%1)").arg(n - 1), QStringLiteral("(%1)").arg(n));
}

}  // namespace

QString ToolString::dictionaryToJson(const QVariant& object) {
    QJsonDocument document;
    // A QStringList is accepted as a list too. Any other type leaves the document null, which
    // gives the null result below.
    if (object.typeId() == QMetaType::QVariantMap)
        document = QJsonDocument::fromVariant(object);
    else if (object.typeId() == QMetaType::QVariantList || object.typeId() == QMetaType::QStringList)
        document = QJsonDocument::fromVariant(object.toList());
    if (document.isNull()) return {};
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

QVariant ToolString::dictionaryWithJsonString(const QString& text) {
    // Only null text is silent; empty text still reaches the parser, which rejects it, and that is
    // logged.
    if (text.isNull()) return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        core::SystemLog::warning(QStringLiteral("json解析失败：%1").arg(error.errorString()));
        return {};
    }
    return document.isArray() ? QVariant(document.array().toVariantList())
                              : QVariant(document.object().toVariantMap());
}

QUrl ToolString::smartURLForString(const QString& text) {
    if (text.isNull()) return {};
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == ' ' || c == '\t'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    const QString trimmed = text.mid(start, end - start);
    if (trimmed.isEmpty()) return {};
    const qsizetype schemeEnd = trimmed.indexOf(QStringLiteral("://"));
    // Text without "://" is taken as a host with an optional path.
    if (schemeEnd < 0) return QUrl(QStringLiteral("http://%1").arg(trimmed));
    const QString scheme = trimmed.left(schemeEnd).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return QUrl(trimmed);
}

bool ToolString::isSuperString(const QString& string, const QString& subString) {
    // The null tests matter because contains() finds a null text in any string. An empty but
    // non-null subString still answers true.
    return !string.isNull() && !subString.isNull() && string.contains(subString, Qt::CaseSensitive);
}

QString ToolString::replaceString(const QString& string, const QString& from, const QString& to) {
    if (string.isNull()) return {};
    // QString::replace with an empty search text would insert the replacement around every
    // character.
    if (from.isEmpty()) return string;
    QString result = string;
    return result.replace(from, to);
}

bool ToolString::isEqualIgnoreCase(const QString& a, const QString& b) {
    return a.toLower() == b.toLower();
}

bool ToolString::isEqual(const QString& a, const QString& b) {
    // QString comparison treats null and empty as equal.
    return a == b;
}

QString ToolString::stringFromDate(const QDateTime& date) {
    return stringFromDateFormatterString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ToolString::stringFromDateWithLocalization(const QDateTime& date) {
    if (!date.isValid()) return {};
    const QDateTime local = date.toLocalTime();
    // Only the date part follows the user's locale; the time stays in the 24-hour form.
    return kit::mediumDate(local.date(), QLocale()) + ' ' + local.time().toString(QStringLiteral("HH:mm:ss"));
}

QString ToolString::stringFromDateFormatterString(const QDateTime& date, const QString& pattern) {
    if (!date.isValid() || pattern.isNull()) return {};
    // QDateTime::toString(pattern) writes names and digits in the C locale, whatever the user's.
    return date.toLocalTime().toString(pattern);
}

QString ToolString::stringFromDuration(double seconds) {
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(seconds > 0) || !std::isfinite(seconds)) return QStringLiteral("00:00:00");
    using kit::NumberFormat::zeroPadded;
    // Hours "truncated to a 32-bit integer"; beyond that range the text is not meaningful anyway.
    const double clampedHours = std::min(seconds / 3600.0, 2147483647.0);
    // Each part is truncated and taken off before the next: 3725.9 gives 1 hour, rest 125.9, then
    // 2 minutes and 5 seconds, "01:02:05".
    const long long hours = static_cast<long long>(clampedHours);
    const double rest = seconds - hours * 3600.0;
    const long long minutes = static_cast<long long>(rest / 60.0);
    const long long secs = static_cast<long long>(rest - minutes * 60.0);
    return zeroPadded(hours) + ':' + zeroPadded(minutes) + ':' + zeroPadded(secs);
}

QString ToolString::stringFromDurationWithMS(double milliseconds) {
    if (!(milliseconds > 0) || !std::isfinite(milliseconds)) return QStringLiteral("00:00:00.000");
    using kit::NumberFormat::zeroPadded;
    const double seconds = milliseconds / 1000.0;
    const long long hours = static_cast<long long>(std::min(seconds / 3600.0, 2147483647.0));
    const double rest = seconds - hours * 3600.0;
    const long long minutes = static_cast<long long>(rest / 60.0);
    const long long secs = static_cast<long long>(rest - minutes * 60.0);
    // Taken from the original value, not from the rest, to avoid rounding errors of the
    // subtractions. fmod brings huge values into integer range, and as 1e18 is a multiple of 1000
    // the last three digits survive: 3725042.7 ends in ".042".
    const long long wholeMs = static_cast<long long>(std::fmod(milliseconds, 1.0e18));
    return zeroPadded(hours) + ':' + zeroPadded(minutes) + ':' + zeroPadded(secs) + '.' +
           zeroPadded(wholeMs % 1000, 3);
}

qint64 ToolString::secondFromString(const QString& text) {
    if (text.isEmpty() || !text.contains(':')) return 0;
    // The fraction is cut off before splitting, so it is dropped rather than rounded.
    const QStringList pieces = text.section('.', 0, 0).split(':');
    qint64 total = 0;
    qint64 weight = 1;
    // Runs from the right, so the last piece is seconds whatever the number of pieces: "2:05" is 5
    // + 2 * 60 = 125.
    for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
        // The integer value of a piece: its leading digits (with an optional sign), 0 when there are none.
        const QString piece = pieces[i].trimmed();
        // At most 18 characters are read, which keeps the number within 64 bits. A piece without
        // digits converts to 0.
        qsizetype end = 0;
        if (end < piece.size() && (piece[end] == '-' || piece[end] == '+')) ++end;
        while (end < piece.size() && piece[end].isDigit() && end < 18) ++end;
        total += piece.left(end).toLongLong() * weight;
        // The weight first passes 2^40 at 60^7, so the eighth piece from the right is the last one
        // added.
        if (weight > (qint64(1) << 40)) break;  // more pieces than any clock text has
        weight *= 60;
    }
    return total;
}

QString ToolString::trim(const QString& text) {
    if (text.isNull()) return {};
    return text.trimmed();
}

QString ToolString::trimWithCustomCharacterSet(const QString& text, const QString& characterSet) {
    if (text.isNull()) return {};
    // trim() removes all white space, line ends included.
    if (characterSet.isEmpty()) return trim(text);
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characterSet.contains(text[start])) ++start;
    while (end > start && characterSet.contains(text[end - 1])) --end;
    return text.mid(start, end - start);
}

QString ToolString::renameFromFilePath(const QString& path, int renameCount) {
    QString candidate = path;
    // A renameCount above 0 continues existing numbering: "a(3).mp4" with 4 moves on to
    // "a(4).mp4". The tries are counted apart from n, so the limit holds for any start.
    for (int n = renameCount, tries = 0; tries < kMaxRenameTries; ++n, ++tries) {
        if (!ToolFile::isFileExistsAtPath(candidate)) return candidate;
        const QString folder = QFileInfo(candidate).path();
        const QString name = nextName(ToolFile::fileNameAtPath(candidate), n);
        candidate = QDir(folder).filePath(name + '.' + ToolFile::fileExtensionAtPath(candidate));
    }
    return {};
}

QString ToolString::renameFromDirectory(const QString& path, int renameCount) {
    // With a trailing slash, QFileInfo::path() would return the folder itself and the new name
    // would land inside it.
    QString candidate = path;
    while (candidate.size() > 1 && candidate.endsWith('/')) candidate.chop(1);
    for (int n = renameCount, tries = 0; tries < kMaxRenameTries; ++n, ++tries) {
        if (!ToolFile::isFolderExistsAtPath(candidate)) return candidate;
        const QString parent = QFileInfo(candidate).path();
        candidate = QDir(parent).filePath(nextName(ToolFile::fileNameAtPath(candidate), n));
    }
    return {};
}

QString ToolString::base64String(const QString& text) {
    if (text.isNull()) return {};
    // Non-ASCII text gives an empty, non-null result, distinct from the null returned for null
    // input.
    if (!isAscii(text)) return QStringLiteral("");
    return QString::fromLatin1(text.toLatin1().toBase64());
}

QString ToolString::base64Encode(const QString& text) {
    return base64String(text);
}

QString ToolString::base64Decode(const QString& text) {
    // The ASCII test must precede the cast to char below, which drops the high bits and would let
    // U+0141 pass as "A".
    if (text.isNull() || !isAscii(text)) return {};
    static const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QByteArray bytes;
    quint32 group = 0;
    int inGroup = 0;
    for (QChar qc : text) {
        const char c = static_cast<char>(qc.unicode());
        if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
        if (c == '=') {
            // One character carries only 6 bits, too few for a byte, so padding after it is an
            // error.
            if (inGroup == 1) return {};
            break;  // the padding ends the data
        }
        // The position in the alphabet is the character's 6-bit value.
        const qsizetype value = alphabet.indexOf(c);
        if (value < 0) return {};
        // Four characters fill 24 bits, written out as three bytes, high byte first.
        group = (group << 6) | static_cast<quint32>(value);
        if (++inGroup == 4) {
            bytes.append(static_cast<char>(group >> 16))
                .append(static_cast<char>(group >> 8))
                .append(static_cast<char>(group));
            group = 0;
            inGroup = 0;
        }
    }
    // A partial group holds spare low bits that are shifted out: 2 characters are 12 bits and give
    // one byte, 3 are 18 bits and give two. "TWE=" collects 79236; shifted by 10 it is 77 ("M"),
    // by 2 its low byte is 97 ("a"). Missing padding is accepted.
    if (inGroup == 2) bytes.append(static_cast<char>(group >> 4));
    if (inGroup == 3) bytes.append(static_cast<char>(group >> 10)).append(static_cast<char>(group >> 2));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(bytes);
    if (decoder.hasError()) return {};
    // Empty data decodes to "" so that null remains the sign of failure.
    return decoded.isNull() ? QStringLiteral("") : decoded;
}

QString ToolString::md5(const QString& text) {
    if (text.isNull()) return {};
    QByteArray bytes = text.toUtf8();
    // Texts that differ only after a zero character therefore share one digest.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    return core::md5Hex(bytes);
}

QString ToolString::substring(const QString& text, quint64 start, quint64 length) {
    const quint64 size = static_cast<quint64>(text.size());
    // The first test keeps size - start from wrapping below zero, and comparing length with that
    // difference avoids overflow in start + length. For 5 characters, start 3 allows length 2 but
    // not 3; start 5 with length 0 gives an empty text.
    if (start > size || length > size - start) return {};
    return text.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(length));
}

QString ToolString::getOSversion() {
    return QStringLiteral("Mac version: %1").arg(QSysInfo::productVersion());
}

QString ToolString::getOSLanguage() {
    // value(0) gives an empty text when the system reports no language.
    return QLocale::system().uiLanguages().value(0);
}

QString ToolString::formatSizeFromByteWithDecimalCount(qint64 bytes, int decimalCount) {
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Counts up to 1000, negative ones included, stay in KB: 500 bytes are 0.5 KB.
    if (bytes < 1001) {
        value /= 1000.0;
    } else {
        value /= 1000.0;
        // The comparison is strict, so 1000000 bytes stay 1000 KB and one byte more moves to MB.
        // The limit of 3 keeps the index inside the units table.
        while (value > 1000.0 && unit < 3) {
            value /= 1000.0;
            ++unit;
        }
    }
    const int decimals = decimalCount >= 1 && decimalCount <= 4 ? decimalCount : 0;
    return kit::NumberFormat::fixed(value, decimals, 4) + ' ' + QLatin1String(units[unit]);
}

QString ToolString::formatSizeFromByte(qint64 bytes) {
    return formatSizeFromByteWithDecimalCount(bytes, 0);
}

QString ToolString::getGUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString ToolString::getTempDir() {
    const QString root = core::Folders::overrideRoot();
    // Only the path is built; the folder is not created here.
    if (!root.isEmpty()) return QDir(root).filePath(QStringLiteral("Caches"));
    QString path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return path.isEmpty() ? QDir::home().filePath(QStringLiteral(".cache")) : path;
}

QString ToolString::getUniqeNameInTempDirWithExtenionName(const QString& extension) {
    // The extension comes without its dot. Passing all three values to one arg() call keeps a "%1"
    // inside a value from being replaced in turn.
    return QStringLiteral("%1/%2.%3").arg(getTempDir(), getGUID(), extension);
}
