// Ownership of libplist nodes for the archiver's own sources (libplist's C API; its C++ wrapper leaks).
// Only .cpp files of this folder include it: libplist is a private dependency of vt_core.
#pragma once

#include <plist/plist.h>

#include <memory>
#include <type_traits>

namespace core::archive {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

inline bool isType(plist_t node, plist_type type) {
    return node && plist_get_node_type(node) == type;
}

}  // namespace core::archive
