/*
 * Converts the fields of archived value, colour and font objects into C++ values, and decoded
 * dictionaries into media times and time ranges. Each object reader first looks at a field that
 * tells which form or kind it has, then reads the fields of that form. A reader answers a value, a
 * reason why the object is broken, or the empty result of unknownKind(). Plain numbers and texts
 * are read straight from nodes, while nested objects and dictionaries come decoded as a QVariant.
 */
#include "platform/core/ArchiveValueForms.h"

#include "platform/core/ArchiveFormat.h"
#include "platform/core/ArchiveGeometry.h"

#include <QList>
#include <QLocale>

namespace core::archive {

namespace {

BuiltInValue broken(const char* why) {
    return {QVariant(), why};
}

BuiltInValue unknownKind() {
    return {};
}

// Does for decoded values what archive::integerOf does for nodes, with the same cut toward zero.
// LongLong is the one integer type accepted, since archived integers are read back as qint64; an
// invalid variant, as a missing map key gives, answers nullopt.
std::optional<qint64> integerOf(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return truncated(value.toDouble());
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        default:
            return std::nullopt;
    }
}

// A geometry text: a string object (this program's files since it wrote the platform's form, and the
// platform's) or a string in place (files written before).
std::optional<QString> geometryText(ObjectFields& fields, const char* key) {
    plist_t node = fields.node(key);
    if (!isType(node, PLIST_STRING)) return std::nullopt;
    return stringOf(node);
}

// The numbers of a colour's component text; at most five (CMYK and alpha).
std::optional<QList<double>> components(plist_t node) {
    QByteArray text;
    if (isType(node, PLIST_DATA)) {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        text = QByteArray(bytes, qsizetype(length));
    } else if (isType(node, PLIST_STRING)) {
        // A character outside Latin-1 becomes "?", which then fails the number conversion below.
        text = stringOf(node).toLatin1();
    } else {
        return std::nullopt;
    }
    while (text.endsWith('\0')) text.chop(1);
    const QList<QByteArray> parts = text.simplified().split(' ');
    if (parts.size() > 5) return std::nullopt;
    QList<double> numbers;
    for (const QByteArray& part : parts) {
        bool ok = false;
        numbers.append(part.toDouble(&ok));
        if (!ok) return std::nullopt;
    }
    return numbers;
}

// The components of a colour model: its own field or "NSComponents", `count` numbers or one more (alpha).
std::optional<QList<double>> modelComponents(ObjectFields& fields, const char* field, int count) {
    auto numbers = components(fields.node(field));
    // Tried when the model's own field is absent or unreadable, not when it merely has the wrong
    // count.
    if (!numbers) numbers = components(fields.node(kColorComponentsField));
    if (!numbers || (numbers->size() != count && numbers->size() != count + 1)) return std::nullopt;
    // Callers index the alpha without a check, so the list must leave here with count + 1 numbers.
    // For RGB, "1 0 0" becomes 1, 0, 0, 1, while "1 0" was refused above.
    if (numbers->size() == count) numbers->append(1.0);
    return numbers;
}

BuiltInValue colorValue(double r, double g, double b, double a) {
    return {QVariant::fromValue(ArchivedColor{r, g, b, a}), nullptr};
}

BuiltInValue readPlatformColor(ObjectFields& fields, qint64 space) {
    constexpr const char* kMissing = "a component is missing";
    switch (space) {
        case kCalibratedRgbSpace:
        case kDeviceRgbSpace: {
            const auto c = modelComponents(fields, kColorRgbField, 3);
            if (!c) return broken(kMissing);
            return colorValue((*c)[0], (*c)[1], (*c)[2], (*c)[3]);
        }
        case kCalibratedWhiteSpace:
        case kDeviceWhiteSpace: {
            const auto c = modelComponents(fields, kColorWhiteField, 1);
            if (!c) return broken(kMissing);
            // One grey level fills the three channels; the second number is the alpha.
            return colorValue((*c)[0], (*c)[0], (*c)[0], (*c)[1]);
        }
        case kCmykSpace: {
            const auto c = modelComponents(fields, kColorCmykField, 4);
            if (!c) return broken(kMissing);
            // This is the share of light that the black ink leaves, not the ink itself. With
            // components 0, 1, 1, 0.5 it is 0.5, and the colour becomes red 0.5, green 0, blue 0.
            const double k = 1 - (*c)[3];
            return colorValue((1 - (*c)[0]) * k, (1 - (*c)[1]) * k, (1 - (*c)[2]) * k, (*c)[4]);
        }
        case kNamedColorSpace: {
            // The name is not looked up: the colour comes from the fallback object, which has to
            // decode to an ArchivedColor.
            const QVariant fallback = fields.value(kColorFallbackField);
            if (fallback.metaType() == QMetaType::fromType<ArchivedColor>()) return {fallback, nullptr};
            if (!fallback.isValid()) return unknownKind();  // a fallback of a kind this reader does not know
            return broken("a named colour without a colour to stand for it");
        }
        default:
            return unknownKind();
    }
}

// Bold and italic from a font name's style, as font names are written ("Helvetica-BoldOblique").
quint32 traitsFromFontName(const QString& name) {
    // Only the part after the last dash counts, so a family name that contains "Bold" sets no
    // trait. The match is by substring and case: "SemiBold" counts as bold, "bold" does not.
    const int dash = name.lastIndexOf(QLatin1Char('-'));
    if (dash < 0) return 0;
    const QStringView style = QStringView(name).mid(dash + 1);
    quint32 traits = 0;
    if (style.contains(QLatin1String("Bold"))) traits |= ArchivedFont::kBoldTrait;
    if (style.contains(QLatin1String("Italic")) || style.contains(QLatin1String("Oblique")))
        traits |= ArchivedFont::kItalicTrait;
    return traits;
}

}  // namespace

BuiltInValue readValueObject(ObjectFields& fields) {
    // Values the reader has no form for (any pointer or struct of the platform) carry their type under
    // other keys and no "NS.special" at all: like a kind it does not know, such a value reads as nil.
    const auto kind = integerOf(fields.node(kSpecialField));
    // Broken and unknown must stay apart: a known kind with an unreadable field is reported as an
    // error, an unknown kind is not.
    if (!kind) return unknownKind();
    switch (*kind) {
        case kPointValue:
            if (const auto text = geometryText(fields, kPointField))
                if (const auto p = pointFromString(*text)) return {*p, nullptr};
            return broken("no point");
        case kSizeValue:
            if (const auto text = geometryText(fields, kSizeField))
                if (const auto s = sizeFromString(*text)) return {*s, nullptr};
            return broken("no size");
        case kRectValue:
            if (const auto text = geometryText(fields, kRectField))
                if (const auto r = rectFromString(*text)) return {*r, nullptr};
            return broken("no rectangle");
        case kRangeValue: {
            const auto location = archive::integerOf(fields.node(kRangeLocationField));
            const auto length = archive::integerOf(fields.node(kRangeLengthField));
            if (!location || !length) return broken("no range");
            // The nodes were read as signed, and the cast restores the unsigned value:
            // 18446744073709551615 arrives as -1 and leaves unchanged.
            return {QVariant::fromValue(ArchivedRange{quint64(*location), quint64(*length)}), nullptr};
        }
        case kTimeValue:
            // The time is a nested dictionary, so it is fetched decoded and checked field by field
            // in timeFromVariant().
            if (const auto t = timeFromVariant(fields.value(kTimeField)))
                return {QVariant::fromValue(*t), nullptr};
            return broken("no media time");
        case kTimeRangeValue:
            if (const auto r = timeRangeFromVariant(fields.value(kTimeRangeField)))
                return {QVariant::fromValue(*r), nullptr};
            return broken("no media time range");
        default:
            return unknownKind();
    }
}

BuiltInValue readColorObject(ObjectFields& fields) {
    // The presence of a colour space selects the platform's form. If it is there but holds no
    // number, the object is broken; the other form is not tried.
    if (plist_t space = fields.node(kColorSpaceField)) {
        const auto code = archive::integerOf(space);
        if (!code) return broken("a colour space that is no number");
        return readPlatformColor(fields, *code);
    }
    const auto component = [&](const char* field) { return doubleOf(fields.node(field)); };
    const auto r = component(kFirstRedField), g = component(kFirstGreenField), b = component(kFirstBlueField),
               a = component(kFirstAlphaField);
    // This form needs its alpha too, whereas the platform's form takes a missing one as 1.
    if (!r || !g || !b || !a) return broken("a component is missing");
    return colorValue(*r, *g, *b, *a);
}

BuiltInValue readFontObject(ObjectFields& fields) {
    // The name field decides for the whole object, so name and size are taken from the same form.
    const bool platformForm = fields.node(kFontNameField) != nullptr;
    const QVariant name = fields.value(platformForm ? kFontNameField : kFirstFontFamilyField);
    const auto size = doubleOf(fields.node(platformForm ? kFontSizeField : kFirstFontSizeField));
    plist_t traitsNode = fields.node(kFontTraitsField);
    if (name.metaType().id() != QMetaType::QString || !size) return broken("family, size or traits missing");
    std::optional<qint64> traits = platformForm ? qint64(traitsFromFontName(name.toString())) : 0;
    // A traits field overrides what the name suggested, in either form. One that holds no number
    // clears the optional, and the test below refuses the font.
    if (traitsNode) traits = archive::integerOf(traitsNode);
    // The range is tested before the cast to 32 bits, which would turn 4294967296 into 0, a font
    // without traits.
    if (!traits || *traits < 0 || *traits > qint64(std::numeric_limits<quint32>::max()))
        return broken("family, size or traits missing");
    return {QVariant::fromValue(ArchivedFont{name.toString(), *size, quint32(*traits)}), nullptr};
}

// Writes the text that components() reads back: numbers parted by single blanks and closed by a
// NUL, so 1, 0.5, 0 gives "1 0.5 0" and the NUL.
QByteArray colorComponentsText(std::initializer_list<double> components) {
    QByteArray text;
    for (double v : components) {
        if (!text.isEmpty()) text.append(' ');
        // Negative zero also equals 0, so it is written as "0" and not "-0".
        text.append(v == 0 ? QByteArray("0") : QByteArray::number(v, 'g', QLocale::FloatingPointShortest));
    }
    text.append('\0');
    return text;
}

std::optional<ArchivedTime> timeFromVariant(const QVariant& value) {
    if (value.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto v = integerOf(map.value(QLatin1String(kTimeValueKey)));
    const auto scale = integerOf(map.value(QLatin1String(kTimeTimescaleKey)));
    const auto flags = integerOf(map.value(QLatin1String(kTimeFlagsKey)));
    const QVariant epochValue = map.value(QLatin1String(kTimeEpochKey));
    // The epoch alone may be absent, and then counts as 0; one that is present but no number still
    // refuses the time.
    const auto epoch = epochValue.isValid() ? integerOf(epochValue) : std::optional<qint64>(0);
    if (!v || !scale || !flags || !epoch) return std::nullopt;
    // Checked before narrowing, because a timescale of 4294967896 would otherwise pass as 600.
    if (*scale < std::numeric_limits<qint32>::min() || *scale > std::numeric_limits<qint32>::max())
        return std::nullopt;
    if (*flags < 0 || *flags > qint64(std::numeric_limits<quint32>::max())) return std::nullopt;
    return ArchivedTime{*v, qint32(*scale), quint32(*flags), *epoch};
}

std::optional<ArchivedTimeRange> timeRangeFromVariant(const QVariant& value) {
    if (value.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    // A missing key gives an invalid variant, which timeFromVariant() refuses, so half a range
    // never gets through.
    const auto start = timeFromVariant(map.value(QLatin1String(kRangeStartKey)));
    const auto duration = timeFromVariant(map.value(QLatin1String(kRangeDurationKey)));
    if (!start || !duration) return std::nullopt;
    return ArchivedTimeRange{*start, *duration};
}

}  // namespace core::archive
