#include "platform/core/LazyLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace core {

namespace {

[[noreturn]] void fail(const char* what, const char* name, const char* detail) {
    std::fprintf(stderr, "cannot load %s %s: %s\n", what, name, detail != nullptr ? detail : "not found");
    std::abort();
}

}  // namespace

void* LazyLibraries::resolve(std::size_t index) {
    std::call_once(loaded_, [this] { load(); });
    return slots_[index];
}

void LazyLibraries::load() {
    std::vector<void*> handles;
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t library = libraryOf_[i];
        while (handles.size() <= library) {
            const char* soname = libraries_[handles.size()];
            // Never closed: the slots point into the libraries for the rest of the process.
            void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
            if (handle == nullptr) fail("library", soname, dlerror());
            handles.push_back(handle);
        }
        dlerror();
        void* function = dlsym(handles[library], functions_[i]);
        if (function == nullptr) fail("function", functions_[i], dlerror());
        // Other threads may be jumping through the slots meanwhile: each sees the stub or the function.
        __atomic_store_n(&slots_[i], function, __ATOMIC_RELEASE);
    }
}

}  // namespace core
