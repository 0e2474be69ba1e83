/*
 * Reads single dictionary values by their exact stored type, without QVariant's own conversions
 * between texts and numbers. A missing key yields an invalid QVariant, which matches no accepted
 * type, so it gives nullopt just as a wrong type does. The number reads share isNumber, and
 * boolean falls back on integer.
 */
#include "app/library/CatalogueFields.h"

#include <cmath>
#include <limits>

namespace CatalogueFields {
namespace {

bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<QString> string(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    if (value.metaType().id() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

std::optional<int64_t> integer(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    if (!isNumber(value)) return std::nullopt;
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double number = value.toDouble();
        // The limit lies below 2^63, about 9.22e18, so the cast is always defined; it cuts towards
        // zero, so -2.7 gives -2.
        if (!std::isfinite(number) || std::fabs(number) > 9.0e18) return std::nullopt;
        return int64_t(number);
    }
    return value.toLongLong();
}

std::optional<bool> boolean(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    // Must be tested here, since integer refuses booleans. The text "1" is neither and reads as
    // absent.
    if (value.metaType().id() == QMetaType::Bool) return value.toBool();
    if (const auto number = integer(dictionary, key)) return *number != 0;
    return std::nullopt;
}

std::optional<QVariantList> list(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    if (value.metaType().id() != QMetaType::QVariantList) return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> map(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    if (value.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
    return value.toMap();
}

int64_t leadingInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+')))
        negative = trimmed[i++] == QLatin1Char('-');
    int64_t value = 0;
    for (; i < trimmed.size() && trimmed[i] >= QLatin1Char('0') && trimmed[i] <= QLatin1Char('9'); ++i) {
        const int digit = trimmed[i].unicode() - '0';
        // Tested before multiplying, so value never overflows: after 922337203685477580 a digit 7
        // still fits, while an 8 returns the limit for the sign.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    // No digits, as in "-" or an empty text, leaves 0.
    return negative ? -value : value;
}

}  // namespace CatalogueFields
