#include "platform/graphics/FontCatalog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace graphics {

namespace {

// Names of default faces of other desktops that stand for the default sans-serif face here.
bool isSansSerifStandIn(const QString& key) {
    static const QStringList names = {
        "helvetica",    "helveticaneue", "arial",        "arialmt", "lucidagrande",
        "sanfrancisco", "sfprotext",     "sfprodisplay", "sfpro",   ".applesystemuifont",
        ".sfnstext",    ".sfnsdisplay",  ".sfns",        "system",  "systemfont",
        "sans",         "sansserif",     "sans-serif"};
    return names.contains(key);
}

// A name folded for comparison: lower case, without blanks ("DejaVu Sans" matches "DejaVuSans").
QString foldName(const QString& name) {
    QString folded = name.toLower();
    folded.remove(QLatin1Char(' '));
    return folded;
}

// Folded family name → installed family, built once.
QString installedFamily(const QString& folded) {
    // The lock covers both filling and reading the table. An empty table is filled again on the
    // next call, and of two families that fold to the same key the later one stays. An unknown key
    // gives an empty string.
    static QMutex mutex;
    static QHash<QString, QString> families;
    QMutexLocker lock(&mutex);
    if (families.isEmpty()) {
        for (const QString& family : QFontDatabase::families()) families.insert(foldName(family), family);
    }
    return families.value(folded);
}

// The family fontconfig substitutes for a generic name.
QString resolveGeneric(const QString& generic, QFont::StyleHint hint) {
    QFont font(generic);
    font.setStyleHint(hint);
    const QString family = QFontInfo(font).family();
    if (!family.isEmpty()) return family;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

struct StyleSuffix {
    bool bold = false;
    bool italic = false;
};

// The traits a PostScript style suffix names ("Bold", "BoldOblique", "ItalicMT", "Regular", ...); none
// when the suffix is not a style.
std::optional<StyleSuffix> parseStyle(const QString& suffix) {
    QString rest = suffix.toLower();
    if (rest.endsWith(QLatin1String("mt"))) rest.chop(2);
    StyleSuffix style;
    for (const char* word : {"bold", "italic", "oblique", "regular", "roman", "medium", "book"}) {
        const int at = rest.indexOf(QLatin1String(word));
        if (at < 0) continue;
        if (QLatin1String(word) == QLatin1String("bold")) style.bold = true;
        if (QLatin1String(word) == QLatin1String("italic") || QLatin1String(word) == QLatin1String("oblique"))
            style.italic = true;
        rest.remove(at, int(std::strlen(word)));
    }
    if (!rest.isEmpty()) return std::nullopt;
    return style;
}

}  // namespace

QString FontCatalog::sansSerifFamily() {
    static QMutex mutex;
    static QString family;
    QMutexLocker lock(&mutex);
    // An empty result is not kept, so the next call tries again.
    if (family.isEmpty()) family = resolveGeneric(QStringLiteral("sans-serif"), QFont::SansSerif);
    return family;
}

QStringList FontCatalog::families() {
    QStringList all = QFontDatabase::families();
    all.sort(Qt::CaseInsensitive);
    return all;
}

Font FontCatalog::systemFont(double pointSize) {
    return Font(QStringLiteral("system"), sansSerifFamily(), std::max(pointSize, 0.0), false, false);
}

Font FontCatalog::boldSystemFont(double pointSize) {
    return Font(QStringLiteral("system-bold"), sansSerifFamily(), std::max(pointSize, 0.0), true, false);
}

std::optional<Font> FontCatalog::fontWithName(const QString& name, double pointSize) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const double size = std::max(pointSize, 0.0);

    const auto familyFor = [](const QString& folded) -> QString {
        if (QString family = installedFamily(folded); !family.isEmpty()) return family;
        if (folded == QLatin1String("serif")) return resolveGeneric(QStringLiteral("serif"), QFont::Serif);
        if (folded == QLatin1String("monospace"))
            return resolveGeneric(QStringLiteral("monospace"), QFont::Monospace);
        if (isSansSerifStandIn(folded)) return sansSerifFamily();
        return {};
    };

    // The whole name goes first, so a family with a dash in its own name, or "sans-serif", is not
    // split.
    if (QString family = familyFor(foldName(trimmed)); !family.isEmpty())
        return Font(trimmed, family, size, false, false);

    // "Family-Style", as PostScript names are written.
    const int dash = trimmed.lastIndexOf(QLatin1Char('-'));
    // "Helvetica-Bold" splits into "Helvetica" and the bold trait, and the font keeps the full
    // trimmed name. A dash at the very start leaves no family, so it is skipped.
    if (dash > 0) {
        if (const auto style = parseStyle(trimmed.mid(dash + 1))) {
            if (QString family = familyFor(foldName(trimmed.left(dash))); !family.isEmpty())
                return Font(trimmed, family, size, style->bold, style->italic);
        }
    }
    return std::nullopt;
}

}  // namespace graphics
