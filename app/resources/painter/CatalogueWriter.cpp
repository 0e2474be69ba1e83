/*
 * Checks the JSON catalogue against a table of lists and keys and writes one XML property list per
 * table row. writeAll walks the table, record copies the keys a row names, textEntries builds the
 * nested text arrays and writeXml puts the finished tree on disk. A failure travels up as a null
 * node or false with its message in *error, so callers must pass a valid pointer. A libplist
 * container owns what is put into it, so freeing the root frees the whole tree.
 */
#include "CatalogueWriter.h"

#include <plist/plist.h>

#include <QFile>
#include <QJsonArray>

#include <memory>

namespace {

// Lets a unique_ptr hold a plist_t, which is a plain void pointer, so that early returns release
// the tree.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// A list, its file and the keys of its records with their kinds: 's' string, 'u' unsigned number,
// 't' the text entries of a text template.
struct ListSpec {
    const char* list;
    const char* file;
    std::vector<std::pair<const char*, char>> keys;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The row order is the order in which the files are written.
const std::vector<ListSpec>& listSpecs() {
    static const std::vector<ListSpec> specs{
        {"text",
         "TextTemplate.plist",
         {{"title", 's'},
          {"imageName", 's'},
          {"previewPath", 's'},
          {"textArray", 't'},
          {"textBgImageName", 's'}}},
        {"overlay", "OverlayerTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"sourceName", 's'}}},
        {"filter", "FilterTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"filterType", 'u'}}},
        {"transition",
         "TransitionTemplate.plist",
         {{"title", 's'}, {"imageName", 's'}, {"transitionType", 'u'}}},
        {"mask", "PhotoMaskTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"sourceName", 's'}}},
        {"motion", "MotionEditTemplate.plist", {{"title", 's'}, {"imageName", 's'}, {"motionType", 'u'}}},
    };
    return specs;
}

// Returns an array the caller owns, or null with *error set. An empty JSON array gives an empty
// plist array, which is not an error.
plist_t textEntries(const QJsonArray& entries, QString* error) {
    plist_t array = plist_new_array();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        plist_t dict = plist_new_dict();
        for (const char* key : {"x", "y", "fontSize"}) {
            if (!entry.value(key).isDouble() || entry.value(key).toDouble() < 0) {
                *error = QStringLiteral("text entry without a non-negative \"%1\"").arg(key);
                // The dictionary joins the array only at the end of the loop body, so at this
                // point both must be freed separately.
                plist_free(dict);
                plist_free(array);
                return nullptr;
            }
            plist_dict_set_item(dict, key, plist_new_uint(uint64_t(entry.value(key).toInt())));
        }
        for (const char* key : {"textHexColor", "defaultText"}) {
            if (!entry.value(key).isString()) {
                *error = QStringLiteral("text entry without \"%1\"").arg(key);
                plist_free(dict);
                plist_free(array);
                return nullptr;
            }
            plist_dict_set_item(dict, key,
                                plist_new_string(entry.value(key).toString().toUtf8().constData()));
        }
        plist_array_append_item(array, dict);
    }
    return array;
}

// Returns a dictionary the caller owns, or null with *error set. Keys of the source that the spec
// does not name are ignored.
plist_t record(const QJsonObject& source, const ListSpec& spec, QString* error) {
    PlistPtr dict(plist_new_dict());
    for (const auto& [key, kind] : spec.keys) {
        const QJsonValue value = source.value(key);
        plist_t node = nullptr;
        // Kind and JSON type are tested together, so a value of the wrong type ends in the same
        // error as a missing key.
        if (kind == 's' && value.isString()) {
            node = plist_new_string(value.toString().toUtf8().constData());
        } else if (kind == 'u' && value.isDouble() && value.toDouble() >= 0) {
            node = plist_new_uint(uint64_t(value.toInt()));
        } else if (kind == 't' && value.isArray()) {
            node = textEntries(value.toArray(), error);
            if (!node) return nullptr;
        } else {
            *error = QStringLiteral("%1: record \"%2\" lacks \"%3\"")
                         .arg(spec.list, source.value("title").toString(), key);
            return nullptr;
        }
        plist_dict_set_item(dict.get(), key, node);
    }
    // Gives up ownership without freeing, because the caller appends the node to its root array.
    return dict.release();
}

bool writeXml(plist_t root, const QString& path, QString* error) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (!xml) {
        *error = QStringLiteral("cannot encode %1").arg(path);
        return false;
    }
    QFile file(path);
    // A short write counts as a failure, just like a file that does not open.
    const bool ok =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(xml, length) == qint64(length);
    // The buffer was allocated by plist_to_xml and is released on both outcomes, before the result
    // is looked at.
    free(xml);
    if (!ok) *error = QStringLiteral("cannot write %1").arg(path);
    return ok;
}

}  // namespace

// Files written before a failure stay on disk: a bad "filter" record leaves the text and overlay
// files new and the later ones untouched.
bool CatalogueWriter::writeAll(const QString& folder, QString* error) const {
    for (const ListSpec& spec : listSpecs()) {
        if (!catalogue_.value(spec.list).isArray()) {
            *error = QStringLiteral("catalogue has no list \"%1\"").arg(spec.list);
            return false;
        }
        PlistPtr root(plist_new_array());
        for (const QJsonValue& value : catalogue_.value(spec.list).toArray()) {
            plist_t node = record(value.toObject(), spec, error);
            if (!node) return false;
            plist_array_append_item(root.get(), node);
        }
        if (!writeXml(root.get(), folder + "/" + spec.file, error)) return false;
    }
    return true;
}
