// PlainToolTip — the tooltip that shows a text from outside (a file name from disk, a clip name from the web
// service) exactly as written. Qt renders a tooltip that looks like markup as rich text, so the text is
// escaped and wrapped in markup of its own that keeps its line breaks and blanks. Every widget that shows
// such a text as its tooltip sets `PlainToolTip::of(text)`. Stateless; any thread.
//
//   item->setToolTip(PlainToolTip::of(fileName + '\n' + fileSize));
#pragma once

#include <QString>

namespace PlainToolTip {

// The tooltip that shows `text` (lines separated by '\n') as plain text; none for an empty text.
QString of(const QString& text);

}  // namespace PlainToolTip
