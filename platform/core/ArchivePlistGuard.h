// A structural check of a property list before libplist parses it. libplist builds and frees its tree
// recursively and copies every shared reference of the binary form, so a small hostile file could exhaust
// the stack (deep nesting) or memory and time (containers that each refer many times to the next). These
// look at the structure alone, without building anything, and refuse such files. Pure functions: any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace core::archive {

// An empty string when `data` is a binary property list whose container structure is sound: the trailer
// and offset table lie inside the data, references point into the object table, nothing refers to itself,
// containers nest at most kMaxPlistDepth deep and the expanded tree stays within its budget (ArchiveFormat.h:
// at most kPlistExpansionFactor times the objects and references it is built from, and at most
// kMaxPlistNodes nodes). Otherwise what is wrong with it. (Leaf objects are left to libplist.)
QString binaryPlistProblem(const QByteArray& data);

// An empty string when `data`, the text of an XML property list, nests its elements at most
// kMaxPlistDepth deep (not counting the plist element, the dictionary that holds a reference and a leaf
// element), has at most kMaxPlistNodes elements and declares no document type of its own; otherwise what is
// wrong with it. Only the markup is looked at; libplist checks the rest.
QString xmlPlistProblem(const QByteArray& data);

}  // namespace core::archive
