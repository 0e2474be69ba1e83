// LazyLibraries: shared libraries loaded on the first call of any of their functions, for the jumps that
// cmake/VtLazyLink.cmake writes (one slot for each function, all pointing at a loading stub at first). The
// first resolve() opens the libraries by soname, looks every function up in its own library and points its
// slot at it; every later call of a jump goes straight through its slot. A library or function that cannot
// be found ends the process with its name on standard error, as the dynamic loader does for a library linked
// as usual.
//
// Threads: resolve() may be called from any thread at once; the first call loads, the others wait for it.
// The object is constant-initialised, so a call made while the process's globals are still being set up
// finds it ready.
#pragma once

#include <cstddef>
#include <mutex>

namespace core {

class LazyLibraries {
  public:
    // `libraryOf[i]` is the index in `libraries` of the library that exports `functions[i]`; `slots` has
    // `count` entries, the jumps' own.
    constexpr LazyLibraries(const char* const* libraries, const char* const* functions,
                            const unsigned char* libraryOf, std::size_t count, void** slots)
        : libraries_(libraries), functions_(functions), libraryOf_(libraryOf), count_(count), slots_(slots) {}
    LazyLibraries(const LazyLibraries&) = delete;
    LazyLibraries& operator=(const LazyLibraries&) = delete;

    // The address of function `index`, the libraries loaded and every slot set first if they were not yet.
    void* resolve(std::size_t index);

  private:
    void load();

    const char* const* libraries_;
    const char* const* functions_;
    const unsigned char* libraryOf_;
    std::size_t count_;
    void** slots_;
    std::once_flag loaded_;
};

}  // namespace core
