// A file-fault shim loaded with LD_PRELOAD into a program under test. It counts the writes and
// renames that touch files below the watched folders and fails the one whose number is asked for,
// once, so that a campaign can fail each fallible step of an update in turn.
//
//     VESK_FAULT_PATHS   folders to watch, separated by ':' (absolute; nothing is watched without it)
//     VESK_FAULT_NTH     the number, from 1, of the operation to fail; 0 or absent: only count
//     VESK_FAULT_REPORT  a file that gets one line per counted operation, "N write|rename PATH",
//                        and "N ... failed" for the one that was failed
//
// A failed write returns -1 with ENOSPC (a full disk), a failed rename -1 with EIO. Operations on
// other files (the log, standard output, sockets) pass untouched and are not counted. The shim is
// safe from any thread and calls the system directly, so that it never sees its own writes.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MaxFolders = 8;
constexpr std::size_t PathCap = 4096;

struct Config {
    char folders[MaxFolders][PathCap] = {};
    int folderCount = 0;
    long nth = 0;
    int report = -1;
    bool ready = false;
};

Config& TheConfig() {
    static Config config;
    return config;
}

std::atomic<long> counted{0};

void Configure() {
    Config& c = TheConfig();
    if (const char* paths = std::getenv("VESK_FAULT_PATHS")) {
        const char* at = paths;
        while (*at && c.folderCount < MaxFolders) {
            const char* end = std::strchr(at, ':');
            const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
            if (length > 0 && length < PathCap) {
                std::memcpy(c.folders[c.folderCount], at, length);
                c.folders[c.folderCount][length] = '\0';
                ++c.folderCount;
            }
            if (!end) break;
            at = end + 1;
        }
    }
    if (const char* nth = std::getenv("VESK_FAULT_NTH")) c.nth = std::strtol(nth, nullptr, 10);
    if (const char* report = std::getenv("VESK_FAULT_REPORT"))
        c.report =
            static_cast<int>(syscall(SYS_openat, AT_FDCWD, report, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    c.ready = true;
}

__attribute__((constructor)) void Load() {
    Configure();
}

bool Watched(const char* path) {
    const Config& c = TheConfig();
    for (int i = 0; i < c.folderCount; ++i) {
        const std::size_t length = std::strlen(c.folders[i]);
        if (std::strncmp(path, c.folders[i], length) == 0 && (path[length] == '/' || path[length] == '\0')) return true;
    }
    return false;
}

/// The file behind `fd` when it lies below a watched folder.
bool WatchedDescriptor(int fd, char (&target)[PathCap]) {
    if (TheConfig().folderCount == 0 || fd < 0) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    return Watched(target);
}

/// Counts one operation on `path`; true when it is the one to fail.
bool CountAndDecide(const char* kind, const char* path) {
    const Config& c = TheConfig();
    const long number = counted.fetch_add(1) + 1;
    const bool fail = c.nth > 0 && number == c.nth;
    if (c.report >= 0) {
        char line[PathCap + 64];
        const int length = std::snprintf(line, sizeof line, "%ld %s %s%s\n", number, kind, path, fail ? " failed" : "");
        if (length > 0)
            syscall(SYS_write, c.report, line,
                    std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1));
    }
    return fail;
}

bool FailWrite(int fd) {
    char target[PathCap];
    return TheConfig().ready && WatchedDescriptor(fd, target) && CountAndDecide("write", target);
}

bool FailRename(const char* from, const char* to) {
    if (!TheConfig().ready || !from || !to) return false;
    char absolute[PathCap];
    const char* shown = to;
    if (to[0] != '/') {
        char cwd[PathCap / 2];
        if (!getcwd(cwd, sizeof cwd)) return false;
        std::snprintf(absolute, sizeof absolute, "%s/%s", cwd, to);
        shown = absolute;
    }
    if (!Watched(shown)) return false;
    return CountAndDecide("rename", shown);
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    if (FailWrite(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return syscall(SYS_write, fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    if (FailWrite(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return syscall(SYS_pwrite64, fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    return pwrite(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    if (FailWrite(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return syscall(SYS_writev, fd, parts, count);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    static auto next = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    if (FailWrite(fileno(stream))) {
        errno = ENOSPC;
        return 0;
    }
    return next(data, size, count, stream);
}

int rename(const char* from, const char* to) {
    if (FailRename(from, to)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    if ((toDir == AT_FDCWD || (to && to[0] == '/')) && FailRename(from, to)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_renameat, fromDir, from, toDir, to));
}

}  // extern "C"
