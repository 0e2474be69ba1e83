// LibraryToolTip — a library item's tooltip from texts that come from outside (file names from disk, clip
// names from the web service): Qt takes a tooltip that looks like markup for rich text, so the text is
// escaped and wrapped as rich text that keeps its line breaks and blanks, and always shows as written.
// Stateless; any thread.
#pragma once

#include <QString>

namespace LibraryToolTip {

// The tooltip that shows `text` (lines separated by '\n') exactly as plain text.
QString plain(const QString& text);

}  // namespace LibraryToolTip
