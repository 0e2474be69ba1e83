// The checkout and build tree the suites were configured in, and the default fixture and resource
// folders. Defined by one generated file (ConfiguredLocations.cpp.in) rather than compile definitions,
// so that the suites' own compiles are the same in every checkout and come from the compiler cache.
#pragma once

namespace testsupport::configured {

const char* sourceDir();
const char* buildDir();
const char* fixturesDir();
const char* resourceDir();

}  // namespace testsupport::configured
