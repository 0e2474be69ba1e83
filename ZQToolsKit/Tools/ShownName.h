// kit::ShownName — a file or project name as the program sets it into its own text (a sentence, a list
// entry, a window title): on one line, and isolated as a run of its own direction, so that nothing in the
// name can turn or break the text around it.
//
// A name is the user's and may hold anything a file system allows: right-to-left letters, the invisible
// marks that set a direction (U+202A-U+202E, U+2066-U+2069) and line breaks. Set bare into a sentence, an
// override at its start reverses the sentence after it, and a line break makes one entry read as two.
// `isolated` wraps the name in FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE: inside, the name takes the
// direction of its first letter; outside, the sentence sees one neutral character. The closing PDI also
// ends every embedding and override the name leaves open, but it closes only the latest isolate, so an
// isolate the name leaves open is closed here by a PDI of its own, and a closing mark the name holds with
// nothing open before it (it would close the wrapper early, or does nothing) is left out. Each line or
// paragraph break becomes a visible return sign (U+23CE), so that the name still shows where it breaks.
// The text is plain: a caller sets it into a plain-text label. Stateless; any thread.
//
//   label->setText(lang("export_replace_file").replace("{0}", kit::ShownName::isolated(name)));
#pragma once

#include <QString>

namespace kit::ShownName {

// What stands for a line or paragraph break inside a shown name.
inline constexpr char16_t kLineBreakSign = u'\u23CE';

// The name with each line or paragraph break (CR LF counting once) replaced by kLineBreakSign.
QString oneLine(const QString& name);
// The name on one line, its direction marks balanced, between FSI and PDI.
QString isolated(const QString& name);
// The last component of the path (its file name, with extension), isolated.
QString ofPath(const QString& path);
// A project's name as its window is titled: its file name without the extension, isolated.
QString ofProject(const QString& path);

}  // namespace kit::ShownName
