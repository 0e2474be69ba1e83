// Frame-sized memory stays in the process.
//
// The player, the export and the thumbnails allocate and free pictures of several megabytes many times a
// second (decoded frames, compositor canvases, encoder input). With glibc's defaults each freed picture
// goes back to the kernel (munmap, or madvise on a thread's heap), so every page of the next one faults
// in again, zero-filled; under a hypervisor those faults cost more than the drawing. Blocks of up to
// 32 MB therefore come from the heap, and each thread's heap keeps up to 16 MB (two 1080p frames) free
// at its top for reuse.
//
// Applied once, when the application object is made, in every program that links the media library.
#include <QCoreApplication>

#include <malloc.h>

namespace {

constexpr int kLargestHeapBlock = 32 * 1024 * 1024;  // glibc's ceiling for this setting
constexpr int kFreeHeapTopKept = 16 * 1024 * 1024;

void keepFrameMemory() {
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kFreeHeapTopKept);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(keepFrameMemory)
