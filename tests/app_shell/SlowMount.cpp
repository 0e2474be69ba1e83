// libvt_slow_mount.so — a file system gone slow, for a program under test. Preloaded (LD_PRELOAD), it holds
// each read() and write() of a file whose path contains VT_SLOW_MOUNT_FILES while the file named by
// VT_SLOW_MOUNT_FLAG exists, as a network mount whose server stopped answering holds its readers and
// writers. The first call it holds makes "<flag>.held", so that the test knows a thread is stuck. The mount
// answers again when the flag file goes, or when the process runs its exit handlers: a held thread then
// goes on among what those handlers destroyed, as a thread that sees a cancel late does (the handlers give
// it a moment). Without both variables, or without the flag file, it changes nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using Transfer = ssize_t (*)(int, void*, size_t);

std::atomic<bool> exiting{false};

void pauseBriefly(long milliseconds) {
    const timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
    ::nanosleep(&pause, nullptr);
}

bool exists(const char* path) {
    return ::access(path, F_OK) == 0;
}

bool pathContains(int fd, const char* part) {
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    return std::strstr(path, part) != nullptr;
}

// Waits while the mount is stopped, when `fd` is one of its files.
void holdIfSlow(int fd) {
    const char* files = std::getenv("VT_SLOW_MOUNT_FILES");
    const char* flag = std::getenv("VT_SLOW_MOUNT_FLAG");
    if (!files || !*files || !flag || !*flag || exiting.load() || !exists(flag) || !pathContains(fd, files))
        return;
    const std::string held = std::string(flag) + ".held";
    const int note = ::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (note >= 0) ::close(note);
    while (exists(flag) && !exiting.load()) pauseBriefly(20);
}

// Registered first, so it runs last among the exit handlers: after every static object is gone.
__attribute__((constructor)) void answerAgainAtExit() {
    std::atexit([] {
        exiting.store(true);
        pauseBriefly(500);
    });
}

template <class Data>
ssize_t transfer(const char* name, int fd, Data data, size_t size) {
    holdIfSlow(fd);
    const auto real = reinterpret_cast<ssize_t (*)(int, Data, size_t)>(::dlsym(RTLD_NEXT, name));
    return real(fd, data, size);
}

}  // namespace

extern "C" ssize_t read(int fd, void* data, size_t size) {
    return transfer("read", fd, data, size);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    return transfer("write", fd, data, size);
}
