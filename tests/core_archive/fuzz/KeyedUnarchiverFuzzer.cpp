// libFuzzer target over core::KeyedUnarchiver: any bytes, binary or XML, must come back as a value or as an
// error that says why, without a crash, a sanitizer report, a hang or runaway memory (libFuzzer's -timeout
// and -rss_limit_mb catch those). A value that was read is archived again, so the writer meets whatever
// the reader lets through. Built and run by scripts/fuzz-keyed-archive.sh only (clang and libFuzzer).
#include "ArchiveTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const core::ArchiveClassRegistry* const registry = [] {
        auto* r = new core::ArchiveClassRegistry;
        archivetest::registerTestClip(*r);
        return r;
    }();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const core::UnarchivingResult read = core::KeyedUnarchiver::unarchive(bytes, *registry);
    if (!read.ok()) {
        if (read.error.message.isEmpty() || read.error.domain != core::kArchiveErrorDomain) std::abort();
        return 0;
    }
    const core::ArchivingResult written = core::KeyedArchiver::archivedDataWithRootObject(read.root);
    if (!written.ok() && written.error.message.isEmpty()) std::abort();
    return 0;
}
