/*
 * Reads and writes settings in the shared standard store and converts between stored values and
 * C++ types. Reads begin by finding out whether the key holds data, a list or a scalar's text.
 * From there two families part: the numeric class reads turn the value into text and parse its
 * beginning, while ZQUserDefaultsInteger, ZQUserDefaultsBool and ZQUserDefaultsDouble want the
 * whole text to parse and otherwise answer the default. The class's save methods forward to the
 * plain save functions, which write and then look the key up. Arrays and rectangles travel as
 * keyed archives stored as data.
 */
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/UserDefaults.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace {

core::UserDefaults& store() {
    return core::UserDefaults::standard();
}

// The store answers typed reads with a fallback when the value has another type; two different
// fallbacks tell a stored value of that type from one of another type without guessing.
std::optional<QByteArray> storedData(const QString& key) {
    // Stored data "x" makes both reads "x"; a stored number makes them "a" and "b", hence nothing.
    // Stored empty data still counts as data, since both reads are then empty.
    const QByteArray a = store().dataForKey(key, QByteArrayLiteral("a"));
    const QByteArray b = store().dataForKey(key, QByteArrayLiteral("b"));
    if (a != b) return std::nullopt;
    return a;
}

std::optional<QStringList> storedList(const QString& key) {
    const QStringList a = store().stringListForKey(key, {QStringLiteral("a")});
    const QStringList b = store().stringListForKey(key, {QStringLiteral("b")});
    if (a != b) return std::nullopt;
    return a;
}

// The value as stored: data, a list of strings, or the text of a scalar (the store keeps numbers and
// booleans as text once it has been read back from disk). Invalid when absent.
QVariant storedValue(const QString& key) {
    // Must come first: the string read at the end would wrap even an absent key in a valid
    // QVariant, and callers take validity as presence.
    if (!store().contains(key)) return {};
    // Data and lists are probed before the string read, which is the last resort and has no type
    // test of its own.
    if (auto data = storedData(key)) return *data;
    if (auto list = storedList(key)) return *list;
    return store().stringForKey(key);
}

// The "%@" text of a stored value.
QString textForm(const QVariant& value) {
    // Bytes 01 AF become "<01af>" and the list a, b becomes "(a, b)". Neither opening character
    // starts a number or a yes, so the parsers below give 0, false or 0.0 for them.
    if (value.typeId() == QMetaType::QByteArray)
        return '<' + QString::fromLatin1(value.toByteArray().toHex()) + '>';
    if (value.typeId() == QMetaType::QStringList)
        return '(' + value.toStringList().join(QStringLiteral(", ")) + ')';
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

qsizetype skipBlanks(const QString& text) {
    // The result equals the text's size when there are only blanks, so callers test the bound
    // before they index.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    return i;
}

// The leading decimal integer of the text, clamped to 32 bits; 0 when the text does not begin with one.
qint32 integerValue(const QString& text) {
    // "  -12abc" gives -12 and "12.9" gives 12: reading stops at the first character that is not a
    // digit.
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Keeps the sum from overflowing on long digit runs: before each digit the value is at
        // most 2^32, so ten times that plus 9 still fits 64 bits. "99999999999" stops at its tenth
        // digit and is clamped to 2147483647.
        if (value > (1LL << 32)) break;  // already beyond the range; clamping below decides
    }
    // The sign goes on before the clamp, so that -2147483648, which has no positive 32-bit
    // counterpart, comes through intact.
    if (negative) value = -value;
    return static_cast<qint32>(
        std::clamp<long long>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// YES when the text begins (after blanks, a sign and zeros) with Y, y, T, t or a digit 1 to 9.
bool boolValue(const QString& text) {
    qsizetype i = skipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    // "000" runs out here and is false; "-007" goes on to the 7 and is true; "0.5" stops at the
    // point and is false.
    if (i >= text.size()) return false;
    const QChar c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The leading decimal number of the text (C notation), 0.0 when there is none.
double doubleValue(const QString& text) {
    // Takes the longest numeric beginning: "1.5e3abc" matches "1.5e3" and gives 1500, while "2e"
    // matches only "2" because an exponent needs digits. Static, so the pattern is built once.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return 0.0;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);  // QString::toDouble is locale-free
    // A match can still fail to convert: "1e999" is out of range and gives 0.0, not infinity.
    return ok ? value : 0.0;
}

// Whether the store holds the key after a write: the store reports its own write failures to the log.
bool written(const QString& key) {
    return store().contains(key);
}

}  // namespace

double ZQUserDefaultKit::getFromUserDefaults_Double(const QString& key) {
    return getFromUserDefaults_DoubleWithDefaultValue(key, 0.0);
}

double ZQUserDefaultKit::getFromUserDefaults_DoubleWithDefaultValue(const QString& key, double defaultValue) {
    const QVariant value = getFromUserDefaults_Object(key);
    return value.isValid() ? doubleValue(textForm(value)) : defaultValue;
}

qint32 ZQUserDefaultKit::getFromUserDefaults_Integer(const QString& key) {
    return getFromUserDefaults_IntegerWithDefaultValue(key, 0);
}

qint32 ZQUserDefaultKit::getFromUserDefaults_IntegerWithDefaultValue(const QString& key,
                                                                     qint32 defaultValue) {
    const QVariant value = getFromUserDefaults_Object(key);
    // Limited to 32 bits: 5000000000 saved with ZQUserDefaultsSaveInteger reads as 2147483647
    // here, and whole through ZQUserDefaultsInteger.
    return value.isValid() ? integerValue(textForm(value)) : defaultValue;
}

bool ZQUserDefaultKit::getFromUserDefaults_BOOL(const QString& key) {
    return getFromUserDefaults_BOOLWithDefaultValue(key, false);
}

bool ZQUserDefaultKit::getFromUserDefaults_BOOLWithDefaultValue(const QString& key, bool defaultValue) {
    const QVariant value = getFromUserDefaults_Object(key);
    return value.isValid() ? boolValue(textForm(value)) : defaultValue;
}

// The result may hold a QByteArray, a QStringList or a QString, so check its type; the variant
// with a default always gives text.
QVariant ZQUserDefaultKit::getFromUserDefaults_NSString(const QString& key) {
    return storedValue(key);
}

QString ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(const QString& key,
                                                                       const QString& defaultValue) {
    const QVariant value = getFromUserDefaults_Object(key);
    return value.isValid() ? textForm(value) : defaultValue;
}

QVariant ZQUserDefaultKit::getFromUserDefaults_Array(const QString& key) {
    return storedValue(key);
}

QVariant ZQUserDefaultKit::getFromUserDefaults_ArrayWithDefaultValue(const QString& key,
                                                                     const QVariant& defaultValue) {
    return ZQUserDefaultsArray(key, defaultValue);
}

QVariant ZQUserDefaultKit::getFromUserDefaults_Object(const QString& key) {
    return storedValue(key);
}

QByteArray ZQUserDefaultKit::getFromUserDefaults_Data(const QString& key) {
    if (!store().contains(key)) return {};
    // Absent, not data and stored empty all come out as an empty array; ZQUserDefaultsArray relies
    // on this to fall back with one test.
    return storedData(key).value_or(QByteArray());
}

void ZQUserDefaultKit::saveToUserDefaultsForKeyBOOLValue(const QString& key, bool value) {
    ZQUserDefaultsSaveBool(value, key);
}

void ZQUserDefaultKit::saveToUserDefaultsForKeyIngeterValue(const QString& key, qint32 value) {
    ZQUserDefaultsSaveInteger(value, key);
}

// Drops the answer of ZQUserDefaultsSaveObject; call that function directly to learn that a type
// was refused.
void ZQUserDefaultKit::saveToUserDefaultsForKeyObjectValue(const QString& key, const QVariant& value) {
    ZQUserDefaultsSaveObject(value, key);
}

void ZQUserDefaultKit::saveToUserDefaultsForKeyDoubleValue(const QString& key, double value) {
    ZQUserDefaultsSaveDouble(value, key);
}

void ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(const QString& key, const QString& value) {
    ZQUserDefaultsSaveObject(value, key);
}

// Goes through the archiver, not the store's string list, so read it back with
// getFromUserDefaults_ArrayWithDefaultValue.
void ZQUserDefaultKit::saveToUserDefaultsForKeyArrayValue(const QString& key, const QVariant& array) {
    ZQUserDefaultsSaveArray(array, key);
}

QVariant ZQUserDefaultsArray(const QString& key, const QVariant& defaultValue) {
    const QByteArray data = ZQUserDefaultKit::getFromUserDefaults_Data(key);
    if (data.isEmpty()) return defaultValue;
    const core::UnarchivingResult result = core::KeyedUnarchiver::unarchive(data);
    // The root is returned whatever its type, which lets ZQUserDefaultsArchivedObject and
    // ZQUserDefaultsRect share this reader.
    return result.ok() ? result.root : defaultValue;
}

bool ZQUserDefaultsSaveArray(const QVariant& array, const QString& key) {
    return ZQUserDefaultsSaveArchivedObject(array, key);
}

bool ZQUserDefaultsSaveInteger(qint64 value, const QString& key) {
    store().setInteger(key, value);
    return written(key);
}

bool ZQUserDefaultsSaveBool(bool value, const QString& key) {
    store().setBool(key, value);
    return written(key);
}

bool ZQUserDefaultsSaveDouble(double value, const QString& key) {
    store().setDouble(key, value);
    return written(key);
}

bool ZQUserDefaultsSaveRect(const QRectF& rect, const QString& key) {
    // Archived because ZQUserDefaultsSaveObject has no case for a QRectF and would refuse it.
    return ZQUserDefaultsSaveArchivedObject(rect, key);
}

bool ZQUserDefaultsSaveObject(const QVariant& value, const QString& key) {
    switch (value.typeId()) {
        case QMetaType::QString:
            store().setString(key, value.toString());
            break;
        case QMetaType::Bool:
            store().setBool(key, value.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            // The integer types listed above all fit a signed 64-bit number, so the conversion
            // loses nothing.
            store().setInteger(key, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            store().setDouble(key, value.toDouble());
            break;
        case QMetaType::QByteArray:
            store().setData(key, value.toByteArray());
            break;
        case QMetaType::QStringList:
        case QMetaType::QVariantList:
            // Elements of a variant list become strings: 1 and "x" are stored as "1" and "x", and
            // the element types are lost.
            store().setStringList(key, value.toStringList());
            break;
        default:
            // Leaves without asking written(), which would answer true for a key stored earlier
            // although this value was refused.
            return false;
    }
    return written(key);
}

bool ZQUserDefaultsSaveArchivedObject(const QVariant& value, const QString& key) {
    const core::ArchivingResult archive = core::KeyedArchiver::archivedDataWithRootObject(value);
    // An empty archive is refused too, since ZQUserDefaultsArray reads empty data as the default.
    if (!archive.ok() || archive.data.isEmpty()) return false;
    store().setData(key, archive.data);
    return written(key);
}

QVariant ZQUserDefaultsString(const QString& key, const QVariant& defaultValue) {
    const QVariant value = storedValue(key);
    return value.isValid() ? value : defaultValue;
}

QVariant ZQUserDefaultsObject(const QString& key, const QVariant& defaultValue) {
    return ZQUserDefaultsString(key, defaultValue);
}

qint64 ZQUserDefaultsInteger(const QString& key, qint64 defaultValue) {
    const QVariant value = storedValue(key);
    // Data and lists give the default here, whereas the class's integer read makes 0 of them.
    if (!value.isValid() || value.typeId() != QMetaType::QString) return defaultValue;
    bool ok = false;
    // Integers are tried first because a double is exact only up to 2^53: 9007199254740993 would
    // come back rounded.
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (ok) return number;
    const double real = value.toString().trimmed().toDouble(&ok);
    // Text such as "2.9" is cut towards zero to 2 and "1e3" gives 1000; "12abc" fails both
    // conversions and gives the default.
    return ok ? static_cast<qint64>(real) : defaultValue;
}

bool ZQUserDefaultsBool(const QString& key, bool defaultValue) {
    const QVariant value = storedValue(key);
    if (!value.isValid() || value.typeId() != QMetaType::QString) return defaultValue;
    const QString text = value.toString().trimmed().toLower();
    // Whole words only, in either case: "y" gives the default here but true in boolValue.
    if (text == QLatin1String("true") || text == QLatin1String("yes")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("no")) return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Any nonzero number is true, so "0.5" is true here and false in boolValue.
    return ok ? number != 0.0 : defaultValue;
}

double ZQUserDefaultsDouble(const QString& key, double defaultValue) {
    const QVariant value = storedValue(key);
    if (!value.isValid() || value.typeId() != QMetaType::QString) return defaultValue;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : defaultValue;
}

QRectF ZQUserDefaultsRect(const QString& key, const QRectF& defaultValue) {
    // The invalid default marks failure: it matches neither rectangle type below and so ends in
    // the caller's default.
    const QVariant value = ZQUserDefaultsArchivedObject(key, QVariant());
    if (value.typeId() == QMetaType::QRectF) return value.toRectF();
    if (value.typeId() == QMetaType::QRect) return QRectF(value.toRect());
    return defaultValue;
}

QByteArray ZQUserDefaultsData(const QString& key, const QByteArray& defaultValue) {
    if (!store().contains(key)) return defaultValue;
    // Stored empty data is returned as it is; the default stands in only for an absent key or
    // another type.
    return storedData(key).value_or(defaultValue);
}

QVariant ZQUserDefaultsArchivedObject(const QString& key, const QVariant& defaultValue) {
    return ZQUserDefaultsArray(key, defaultValue);
}
