// Ownership of libplist nodes and reading of plain nodes, for the archiver's own sources (libplist's C API;
// its C++ wrapper leaks). Only .cpp files of this folder include it: libplist is a private dependency of
// vt_core.
#pragma once

#include <plist/plist.h>

#include <QString>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace core::archive {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

inline bool isType(plist_t node, plist_type type) {
    return node && plist_get_node_type(node) == type;
}

// The items of an array node in one pass (libplist finds an item by its index by walking the array from
// its start, so index by index costs time in the square of the size).
inline std::vector<plist_t> arrayItems(plist_t array) {
    std::vector<plist_t> items;
    if (!isType(array, PLIST_ARRAY)) return items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    for (plist_t item = nullptr;;) {
        plist_array_next_item(array, it, &item);
        if (!item) break;
        items.push_back(item);
    }
    free(it);
    return items;
}

inline QString stringOf(plist_t node) {
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

// A real cut toward zero into the 64-bit range (NaN gives 0).
inline qint64 truncated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// The number a plain node holds (a real cut toward zero, a boolean as 0 or 1). libplist keeps every integer
// unsigned, so the signed value is the same 64 bits.
inline std::optional<qint64> integerOf(plist_t node) {
    if (isType(node, PLIST_UINT)) {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v);
    }
    if (isType(node, PLIST_REAL)) {
        double v = 0;
        plist_get_real_val(node, &v);
        return truncated(v);
    }
    if (isType(node, PLIST_BOOLEAN)) {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return v ? 1 : 0;
    }
    return std::nullopt;
}

inline std::optional<double> doubleOf(plist_t node) {
    if (isType(node, PLIST_REAL)) {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    if (const auto i = integerOf(node)) return double(*i);
    return std::nullopt;
}

}  // namespace core::archive
