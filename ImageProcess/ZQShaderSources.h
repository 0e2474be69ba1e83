// The built-in GLSL sources of the effects engine, compiled into the library from ImageProcess/shaders
// (one file per effect; the build prepends the common fragment preamble and appends the entry point).
// Read-only data: any thread may read it.
//
// Tables: the filter table holds 28 sources and a null, the transition table 59 and a null; id n selects
// entry n - 1. A transition whose shader file is not in shaders/transitions yet has a null entry, which
// makes its create functions fail like an unknown id.
#pragma once

#include <cstdint>

namespace zqshaders {

extern const char* const kDefaultVertexSource;
extern const char* const kDefaultFragmentSource;  // a copy of input 0

extern const char* const kBackground_fitted_frame;   // kind 0, the only pass
extern const char* const kBackground_frosted_glass;  // kind 1, first pass
extern const char* const kBackground_gaussian;       // kind 2, first pass
extern const char* const kBackground_composite;      // kinds 1 and 2, second pass

// The engine's own passes behind a program's column sums (ZQColumnSums).
extern const char* const kPass_column_block_sum;
extern const char* const kPass_column_block_end_scan;
extern const char* const kPass_column_prefix_refine;

extern const char* const kFilterTable[29];
extern const char* const kTransitionTable[60];

}  // namespace zqshaders

// Entry id - 1 of the transition table for ids 1 to 59, otherwise null.
const char* get_transition_source(uint32_t id);
// Entry id - 1 of the filter table for ids 1 to 28, otherwise null.
const char* get_filter_source(uint32_t id);
