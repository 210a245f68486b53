#include "engine/foundation/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessel {
namespace {

std::atomic<unsigned> temporaryCounter{0};

/// Records why `verb` failed on `name`. Takes errno first, before anything can change it.
bool Fail(std::string* error, const char* verb, const std::string& name, int code = errno) {
    if (error) *error = std::string("cannot ") + verb + " \"" + name + "\": " + std::strerror(code);
    return false;
}

/// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }
    /// Closes now and tells whether the close succeeded (it may report a failed write).
    bool Close() {
        int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

bool WriteAll(int fd, ByteSpan content) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content = content.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ReplaceFile(const std::string& path, ByteSpan content, std::string* error) {
    if (path.empty() || path.back() == '/') return Fail(error, "write", path, EISDIR);
    const std::string temporary = path + ".tmp" + std::to_string(::getpid()) + "_" +
                                  std::to_string(temporaryCounter.fetch_add(1, std::memory_order_relaxed));
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.get() < 0) return Fail(error, "create", temporary);

    auto abandon = [&](const char* verb, const std::string& name) {
        int code = errno;
        ::unlink(temporary.c_str());
        return Fail(error, verb, name, code);
    };
    if (!WriteAll(file.get(), content)) return abandon("write", temporary);
    if (::fsync(file.get()) != 0) return abandon("flush", temporary);
    if (!file.Close()) return abandon("close", temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon("replace", path);

    // Make the rename itself durable; the file is already whole if this fails.
    Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return true;
}

int RemoveStaleReplacements(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = FolderOf(path);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(prefix)) continue;
        // The rest reads "<pid>_<count>"; anything else is not ours to touch.
        const std::string_view rest = name.substr(prefix.size());
        const auto underscore = rest.find('_');
        if (underscore == 0 || underscore == std::string_view::npos || underscore > 9 ||
            rest.find_first_not_of("0123456789_") != std::string_view::npos || underscore + 1 == rest.size())
            continue;
        const auto pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, underscore))));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        if (::unlink((folder + "/" + std::string(name)).c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool ReplaceFile(const std::string& path, std::string_view text, std::string* error) {
    return ReplaceFile(path, AsBytes(text), error);
}

std::optional<Bytes> ReadWholeFile(const std::string& path, std::string* error) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        Fail(error, "open", path);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        Fail(error, "examine", path);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(error, "read", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return std::nullopt;
    }
    Bytes content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    while (true) {
        ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(error, "read", path);
            return std::nullopt;
        }
        if (got == 0) break;
        content.insert(content.end(), chunk, chunk + got);
    }
    return content;
}

std::optional<std::string> ReadWholeText(const std::string& path, std::string* error) {
    auto bytes = ReadWholeFile(path, error);
    if (!bytes) return std::nullopt;
    return std::string(AsText(*bytes));
}

}  // namespace Tessel
