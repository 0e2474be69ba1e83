/*
 * Escapes text into one preformatted paragraph; empty text stays empty, so no tooltip appears.
 */
#include "app/library/templates/LibraryToolTip.h"

namespace LibraryToolTip {

QString plain(const QString& text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

}  // namespace LibraryToolTip
