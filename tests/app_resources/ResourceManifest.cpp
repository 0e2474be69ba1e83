/*
 * Reads the inputs of the resource tests from two places: the manifests and code of the source
 * tree, and the language tables and property lists of the resource folder. Source text goes
 * through one regular expression that picks out string literals, while property lists are
 * converted recursively into Qt values. Files that cannot be opened give empty results instead of
 * errors, so it is up to the tests to notice an empty one.
 */
#include "ResourceManifest.h"
#include "tests/support/TestSupport.h"

#include "platform/core/ResourceLocator.h"

#include <plist/plist.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace resourcetest {
namespace {

// Only reads the node, which stays owned by its tree. Strings and keys that libplist hands out are
// copies and are freed here once converted.
QVariant toVariant(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            const QString value = QString::fromUtf8(text);
            free(text);
            return value;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return qlonglong(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return bool(value);
        }
        case PLIST_ARRAY: {
            QVariantList list;
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                list.append(toVariant(plist_array_get_item(node, i)));
            return list;
        }
        case PLIST_DICT: {
            QVariantMap map;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                // A null key is how libplist signals the end of the dictionary.
                if (!key) break;
                map.insert(QString::fromUtf8(key), toVariant(value));
                free(key);
            }
            free(it);
            return map;
        }
        // Other node types, such as dates and raw data, become an invalid QVariant, but their key
        // or list position is kept.
        default:
            return {};
    }
}

QString sourceDir() {
    return testsupport::sourceDir();
}

}  // namespace

const QStringList& languageCodes() {
    static const QStringList codes{"cs", "da", "de", "el", "en", "es", "fi", "fr", "it", "ja",
                                   "nl", "no", "pl", "pt", "sv", "tr", "tw", "zh", "hu"};
    return codes;
}

QStringList manifest(const QString& name) {
    QFile file(sourceDir() + "/app/resources/manifest/" + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        // A comment needs the space after the hash, because keys such as "#OK#" begin with a hash
        // too and must survive.
        if (line.trimmed().isEmpty() || line.startsWith("# ")) continue;
        lines.append(line.trimmed());
    }
    return lines;
}

QSet<QString> literalsPassedTo(const QString& function, const QString& sourceText) {
    static const QString wrappers =
        QStringLiteral(R"re((?:QStringLiteral|QString|QLatin1String|QLatin1StringView)\s*\(\s*)re");
    // The word boundary rejects longer names that merely end in the function's name. Inside the
    // quotes a backslash always takes the next character with it, so an escaped quote does not end
    // the literal. The closing parenthesis is not required. The name goes into the pattern
    // unescaped and must be a plain identifier.
    const QRegularExpression call(
        QStringLiteral(R"re(\b%1\s*\(\s*(?:%2)?u?"((?:[^"\\]|\\.)*)")re").arg(function, wrappers));
    QSet<QString> found;
    for (auto it = call.globalMatch(sourceText); it.hasNext();) found.insert(it.next().captured(1));
    return found;
}

QSet<QString> literalsInApplicationCode(const QString& function) {
    QSet<QString> found;
    for (const QString& folder : {QStringLiteral("app"), QStringLiteral("ZQToolsKit")}) {
        // A folder that does not exist simply yields no files.
        QDirIterator it(sourceDir() + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                found.unite(literalsPassedTo(function, QString::fromUtf8(file.readAll())));
        }
    }
    return found;
}

QJsonObject languageFile(const QString& code) {
    QFile file(core::ResourceLocator::resource("Lan/" + code + ".txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QVariantList catalogue(const QString& fileName) {
    QFile file(core::ResourceLocator::resource(fileName));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    // Has to start as null, since that is how a failed parse is recognised below.
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root) return {};
    // The conversion copies everything, so the tree can be freed before the result is used.
    const QVariant value = toVariant(root);
    plist_free(root);
    // A root that is not an array gives an empty list.
    return value.toList();
}

}  // namespace resourcetest
