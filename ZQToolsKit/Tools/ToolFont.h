// ToolFont — the installed font families (for the text panel's font list) and the registration of a font
// file for this process. Class methods only; needs a QGuiApplication; main thread.
#pragma once

#include <QFont>
#include <QStringList>

#include <optional>

class ToolFont {
  public:
    // Every installed family in the font database's order, without names beginning with "." (hidden
    // system families).
    static QStringList avaliableFamilyFontNames();
    // Loads the font file and registers it for this process (again, if it was registered before); the
    // font of its first family at the standard size, or none when the file holds no usable font.
    static std::optional<QFont> registerCustomFontWithURL(const QString& path);
};
