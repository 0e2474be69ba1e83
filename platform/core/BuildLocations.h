// Where this program's build tree lies and where an install puts its data, fixed when the tree is
// configured. They come from one small generated file (BuildLocations.cpp.in) rather than compile
// definitions, so that nothing else the library compiles differs between two checkouts and the
// compiler cache can serve a fresh clone.
#pragma once

namespace core::buildlocations {

const char* buildRootDir();
const char* buildResourceDir();
const char* installDataDir();

}  // namespace core::buildlocations
