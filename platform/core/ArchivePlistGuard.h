// A structural check of a binary property list before libplist parses it. libplist builds its tree
// recursively and copies every shared reference, so a small hostile file could exhaust the stack (deep
// nesting) or memory and time (a chain of containers that each refer twice to the next). This walks the
// object table alone, without building anything, and refuses such files. Pure function: any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace core::archive {

// An empty string when `data` is a binary property list whose container structure is sound: the trailer
// and offset table lie inside the data, references point into the object table, nothing refers to itself,
// containers nest at most kMaxPlistDepth deep and the expanded tree has at most kMaxPlistNodes nodes.
// Otherwise what is wrong with it. (Leaf objects are left to libplist.)
QString binaryPlistProblem(const QByteArray& data);

}  // namespace core::archive
