/*
 * Lists the visible font families and loads font files into QFontDatabase, remembering each path's
 * id in one process-wide map so a file can be loaded again.
 */
#include "ZQToolsKit/Tools/ToolFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

namespace {

// Fonts registered by this process, by file, so that a second registration replaces the first.
QHash<QString, int>& registeredIds() {
    static QHash<QString, int> ids;
    return ids;
}

}  // namespace

QStringList ToolFont::avaliableFamilyFontNames() {
    QStringList names = QFontDatabase::families();
    names.removeIf([](const QString& name) { return name.startsWith('.'); });
    return names;
}

std::optional<QFont> ToolFont::registerCustomFontWithURL(const QString& path) {
    if (path.isEmpty() || !QFile::exists(path)) return std::nullopt;
    auto& ids = registeredIds();
    // take() drops the map entry together with the font, so a failed reload leaves the path
    // unregistered.
    if (ids.contains(path)) QFontDatabase::removeApplicationFont(ids.take(path));
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        QFontDatabase::removeApplicationFont(id);
        return std::nullopt;
    }
    ids.insert(path, id);
    QFont font(families.first());
    // A default font sized in pixels reports -1 points; 13 is then used.
    font.setPointSizeF(QFont().pointSizeF() > 0 ? QFont().pointSizeF() : 13.0);
    return font;
}
