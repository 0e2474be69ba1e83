/*
 * Turns the grapheme boundaries Qt finds into adjoining ranges; empty text gives an empty list.
 */
#include "platform/graphics/TextGraphemes.h"

#include <QTextBoundaryFinder>

namespace graphics {

QList<TextRange> TextGraphemes::clusters(const QString& text) {
    QList<TextRange> ranges;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    // Past the end the finder returns -1, which stops the loop. Boundaries 2 and 3 give {0, 2} and
    // {2, 1}.
    for (qsizetype next = finder.toNextBoundary(); next > 0 && next <= text.size();
         next = finder.toNextBoundary()) {
        ranges.append({start, int(next) - start});
        start = int(next);
    }
    return ranges;
}

}  // namespace graphics
