/*
 * Wraps escaped text in a paragraph: "R&D" goes in as "R&amp;D".
 */
#include "app/controls/PlainToolTip.h"

namespace PlainToolTip {

QString of(const QString& text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

}  // namespace PlainToolTip
