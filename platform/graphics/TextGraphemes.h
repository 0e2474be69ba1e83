// graphics::TextGraphemes — the user-perceived characters (grapheme clusters) of a text: a letter with its
// combining marks, an emoji sequence or a surrogate pair counts as one. Stateless; any thread.
#pragma once

#include <QList>
#include <QString>

namespace graphics {

struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

class TextGraphemes {
  public:
    // The clusters of `text` in reading order, as ranges of UTF-16 code units.
    static QList<TextRange> clusters(const QString& text);
    static int count(const QString& text) { return int(clusters(text).size()); }
};

}  // namespace graphics
