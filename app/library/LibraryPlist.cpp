/*
 * Converts property lists between files and QVariant trees through libplist. Reading checks size
 * and nesting on the raw bytes before libplist builds its tree, then copies that tree into
 * QVariants and frees it. Writing builds a libplist tree, renders it as XML and replaces the
 * target file only once everything is written.
 */
#include "app/library/LibraryPlist.h"

#include "platform/core/ArchivePlistGuard.h"

#include <plist/plist.h>

#include <QFile>
#include <QSaveFile>
#include <QVariantList>
#include <QVariantMap>

#include <cstdlib>
#include <memory>

namespace LibraryPlist {
namespace {

// Also keeps the casts of the data size to uint32_t lossless.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
constexpr int kMaxDepth = 32;

// Freeing the root frees the whole tree, so only roots are held in a PlistPtr; child nodes belong
// to their container.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// How deep the containers of an XML list nest, counted from its tags without parsing it.
int xmlNesting(const QByteArray& data) {
    int depth = 0, deepest = 0;
    for (qsizetype i = data.indexOf('<'); i >= 0; i = data.indexOf('<', i + 1)) {
        // Eight bytes are enough to tell the tags apart. The empty form "<array/>" does not match
        // "<array>", which is right, as no closing tag follows to bring the depth down.
        // "<array><dict></dict></array>" gives 2.
        const QByteArray tag = data.mid(i, 8);
        if (tag.startsWith("<array>") || tag.startsWith("<dict>")) {
            deepest = std::max(deepest, ++depth);
        } else if (tag.startsWith("</array") || tag.startsWith("</dict")) {
            --depth;
        }
    }
    return deepest;
}

// The node is only borrowed. Texts and data are copied, so the result outlives the plist tree. A
// node deeper than kMaxDepth, or of a type not handled here, becomes an invalid QVariant but keeps
// its key or its place in the list.
QVariant toVariant(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return {};
    switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            QVariantMap map;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                // A null key marks the end of the dictionary.
                if (!key) break;
                map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
                // libplist allocates each key, and the iterator below, for the caller to free.
                free(key);
            }
            free(iter);
            return map;
        }
        case PLIST_ARRAY: {
            QVariantList list;
            const uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i) list.append(toVariant(plist_array_get_item(node, i), depth + 1));
            return list;
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return QString::fromUtf8(text, qsizetype(length));
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return qint64(value);  // libplist keeps signed integers in this form
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value != 0;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return QByteArray(bytes, qsizetype(length));
        }
        default:
            return {};
    }
}

// The caller owns the returned node until it is put into a container, which then owns it. Values
// of other types give null and are left out, so a list of 1, a date and 2 is written as 1, 2 and
// the later item moves up.
plist_t toPlist(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::QVariantMap: {
            plist_t dict = plist_new_dict();
            const QVariantMap map = value.toMap();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                if (plist_t item = toPlist(it.value())) plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
            return dict;
        }
        case QMetaType::QVariantList: {
            plist_t array = plist_new_array();
            for (const QVariant& item : value.toList())
                if (plist_t node = toPlist(item)) plist_array_append_item(array, node);
            return array;
        }
        case QMetaType::QString:
            return plist_new_string(value.toString().toUtf8().constData());
        case QMetaType::Bool:
            return plist_new_bool(value.toBool());
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // A negative number travels as its 64-bit pattern: -1 is passed as 2^64 - 1, and the
            // cast in toVariant turns that back into -1.
            return plist_new_uint(uint64_t(value.toLongLong()));
        case QMetaType::Double:
            return plist_new_real(value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
        }
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<QVariant> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kMaxBytes) return std::nullopt;
    const QByteArray data = file.readAll();
    // The size was above zero, so no data means that the read failed.
    if (data.isEmpty()) return std::nullopt;
    // The two formats need different checks: nesting in a binary list cannot be counted from tags.
    if (plist_is_binary(data.constData(), uint32_t(data.size()))) {
        if (!core::archive::binaryPlistProblem(data).isEmpty()) return std::nullopt;
    } else if (xmlNesting(data) > kMaxDepth) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    const PlistPtr owned(root);
    if (!root) return std::nullopt;
    // A root of an unhandled type gives an optional holding an invalid QVariant, not nullopt.
    return toVariant(root, 0);
}

bool writeXmlFile(const QVariant& root, const QString& path) {
    const PlistPtr node(toPlist(root));
    if (!node) return false;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node.get(), &xml, &length);
    if (!xml) return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit puts it in place; a failed open or short
    // write skips commit, so the previous file stays.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(xml, length) == qint64(length) && file.commit();
    plist_to_xml_free(xml);
    return ok;
}

}  // namespace LibraryPlist
