#include "platform/MutexHandle.h"

#include <fcntl.h>
#include <nettle/base64.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/foundation/Error.h"

namespace Vesk::Plugins::Utils {

namespace {

std::string Base64(const std::string& text) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(text.size()), '\0');
    base64_encode_raw(reinterpret_cast<char*>(out.data()), text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    return out;
}

/// The lock file that stands for a mutex name: one per name in the temporary folder, its name
/// made safe for the file system.
std::filesystem::path LockFileOf(const std::string& name) {
    std::string file = "vesk-mutex-";
    for (char c : name) file += c == '/' ? '_' : c == '\\' ? '-' : c;
    return std::filesystem::temp_directory_path() / file;
}

}  // namespace

NamedMutex::~NamedMutex() {
    flock(_fd, LOCK_UN);
    close(_fd);
}

std::string MutexHandle::EncodeMutexKey(const std::string& mutexKey, bool isFile, bool isGlobal) {
    const std::string key = isFile ? "FILE\\" + mutexKey : mutexKey;
    return (isGlobal ? GlobalMuteKeyPrefix : LocalMuteKeyPrefix) + Base64(key);
}

bool MutexHandle::MutexLockFile(const std::string& filePath, const Tessel::Delegate<void()>& action, bool isGlobal) {
    return MutexLock(EncodeMutexKey(filePath, true, isGlobal), action);
}

bool MutexHandle::MutexLock(const std::string& mutexKey, const Tessel::Delegate<void()>& action) {
    auto mutex = Acquire(mutexKey);
    if (action) action();
    return true;
}

std::unique_ptr<NamedMutex> MutexHandle::MuteWaitOne(const std::string& mutexKey, bool isGlobal) {
    return Acquire(EncodeMutexKey(mutexKey, false, isGlobal));
}

void MutexHandle::MuteRelease(std::unique_ptr<NamedMutex>& mutex) {
    mutex.reset();
}

std::unique_ptr<NamedMutex> MutexHandle::Acquire(const std::string& name) {
    const auto path = LockFileOf(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw Tessel::Error("cannot open the mutex " + name + ": " + std::strerror(errno));
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        close(fd);
        throw Tessel::Error("cannot wait for the mutex " + name + ": " + std::strerror(error));
    }
    return std::unique_ptr<NamedMutex>(new NamedMutex(name, fd));
}

}  // namespace Vesk::Plugins::Utils
