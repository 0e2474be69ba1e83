/*
 * Maps 1-based effect ids to shader tables; a negative id converted to uint32_t fails the upper
 * bound.
 */
#include "ImageProcess/ZQShaderSources.h"

const char* get_transition_source(uint32_t id) {
    return id >= 1 && id < 60 ? zqshaders::kTransitionTable[id - 1] : nullptr;
}

const char* get_filter_source(uint32_t id) {
    return id >= 1 && id < 29 ? zqshaders::kFilterTable[id - 1] : nullptr;
}
