/*
 * Turns the bytes of an archive into an owned libplist tree, or into a refusal with a code and a
 * reason. The bytes pass tests for emptiness, size, form and structure, in that order, before
 * libplist parses them. A tree from XML then gets a second pass that swaps its reference
 * dictionaries for UID nodes in place.
 */
#include "platform/core/ArchivePlistInput.h"

#include "platform/core/ArchivePlistGuard.h"

#include <QByteArrayView>

#include <limits>
#include <vector>

namespace core::archive {

namespace {

PlistInput refused(ArchiveErrorCode code, const QString& problem) {
    return {nullptr, code, problem};
}

// Whether the text starts like an XML property list (after a byte-order mark and blanks).
bool looksLikeXml(const QByteArray& data) {
    QByteArrayView text(data);
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
    while (!text.isEmpty() && QChar::isSpace(uchar(text.front()))) text = text.sliced(1);
    return text.startsWith("<?xml") || text.startsWith("<!DOCTYPE plist") || text.startsWith("<plist");
}

// The UID that an XML reference {"CF$UID": n} stands for, or nullptr when `node` is no reference.
plist_t uidOfReference(plist_t node) {
    // A reference has exactly one entry, so a dictionary that holds "CF$UID" beside other keys
    // stays an ordinary dictionary.
    if (!isType(node, PLIST_DICT) || plist_dict_get_size(node) != 1) return nullptr;
    plist_t number = plist_dict_get_item(node, "CF$UID");
    if (!isType(number, PLIST_UINT)) return nullptr;
    uint64_t uid = 0;
    plist_get_uint_val(number, &uid);
    // The new node belongs to nobody until the caller sets it into an array or dictionary, which
    // then owns it.
    return plist_new_uid(uid);
}

// Replaces every reference dictionary in the tree by a UID node. The guard bounds the depth, so recursion
// is safe.
void convertReferences(plist_t node) {
    if (isType(node, PLIST_ARRAY)) {
        const std::vector<plist_t> items = arrayItems(node);
        // Setting item i frees the old node but moves no other, so the pointers and indexes
        // collected beforehand stay right.
        for (size_t i = 0; i < items.size(); ++i) {
            if (plist_t uid = uidOfReference(items[i]))
                plist_array_set_item(node, uid, uint32_t(i));
            else
                convertReferences(items[i]);
        }
    } else if (isType(node, PLIST_DICT)) {
        // Replacements wait here until the walk is over, because setting an entry changes the
        // dictionary under its iterator.
        std::vector<std::pair<QByteArray, plist_t>> references;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item) break;
            if (plist_t uid = uidOfReference(item))
                references.emplace_back(QByteArray(key), uid);
            else
                convertReferences(item);
            free(key);
        }
        free(it);
        for (const auto& [key, uid] : references) plist_dict_set_item(node, key.constData(), uid);
    }
}

}  // namespace

PlistInput readArchivePlist(const QByteArray& data) {
    if (data.isEmpty()) return refused(ArchiveErrorCode::EmptyData, QStringLiteral("no archive data"));
    // libplist takes the length as 32 bits: without this test, 4294967306 bytes would be parsed as
    // 10.
    if (quint64(data.size()) > std::numeric_limits<uint32_t>::max())
        return refused(ArchiveErrorCode::Damaged, QStringLiteral("archive too large"));
    const bool binary = data.startsWith("bplist0");
    if (!binary && !looksLikeXml(data))
        return refused(ArchiveErrorCode::NotPropertyList, QStringLiteral("not a property list"));
    if (const QString problem = binary ? binaryPlistProblem(data) : xmlPlistProblem(data); !problem.isEmpty())
        return refused(ArchiveErrorCode::Damaged, problem);

    plist_t parsed = nullptr;
    if (binary)
        plist_from_bin(data.constData(), uint32_t(data.size()), &parsed);
    else
        plist_from_xml(data.constData(), uint32_t(data.size()), &parsed);
    PlistPtr plist(parsed);
    if (!plist) return refused(ArchiveErrorCode::Damaged, QStringLiteral("damaged property list"));
    if (!binary) convertReferences(plist.get());
    // Success is told by the non-null plist; the code beside it is a mere filler.
    return {std::move(plist), ArchiveErrorCode::Damaged, QString()};
}

}  // namespace core::archive
