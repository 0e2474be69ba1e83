// graphics::FontCatalog — finds fonts by name among the installed families (through Qt's fontconfig
// database). A family name, or a PostScript-style "Family-Bold" / "Family-Italic" name, gives that family
// with those traits; the names of the default faces on other desktops ("Helvetica", "Helvetica Neue",
// "Arial", "Lucida Grande", the system font names) and fontconfig's generic names ("sans-serif", "serif",
// "monospace") give the installed face fontconfig chooses for them, so they never fail; any other unknown
// name gives no font. Needs a QGuiApplication; any thread once it exists.
#pragma once

#include "platform/graphics/Font.h"

#include <QStringList>

#include <optional>

namespace graphics {

class FontCatalog {
  public:
    // The font called `name` at `pointSize` points, or none when no installed font answers to the name.
    static std::optional<Font> fontWithName(const QString& name, double pointSize);

    // The desktop's default sans-serif face at `pointSize` (the system font).
    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);

    // The installed family fontconfig picks for its generic "sans-serif".
    static QString sansSerifFamily();

    // Every installed family, sorted.
    static QStringList families();
};

}  // namespace graphics
