#pragma once

#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"

namespace Vesk::Plugins::Utils {

/// A named mutex held by this process: released and closed when destroyed.
class NamedMutex {
public:
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    const std::string& name() const { return _name; }

private:
    friend class MutexHandle;
    NamedMutex(std::string name, int fd) : _name(std::move(name)), _fd(fd) {}

    std::string _name;
    int _fd;
};

/// System-wide mutexes by name, shared by the threads and processes of this user that use the
/// same name. A name is a prefix and the Base64 text of the key's UTF-8 bytes, so keys and paths
/// bring no separators of their own. An owner that ends releases its mutex, so a wait is never
/// abandoned here. Holds no state: any thread.
class MutexHandle {
public:
    static inline const std::string GlobalMuteKeyPrefix = "Global\\";
    static inline const std::string LocalMuteKeyPrefix = "Local\\";

    /// The prefix by `isGlobal`, then the Base64 of the key ("FILE\" before it when `isFile`).
    static std::string EncodeMutexKey(const std::string& mutexKey, bool isFile, bool isGlobal = true);
    static bool MutexLockFile(const std::string& filePath, const Tessel::Delegate<void()>& action,
                              bool isGlobal = true);
    /// Waits without time limit for the mutex of that name, runs the action, releases; whatever the
    /// action raises reaches the caller after the release. True when the wait succeeded.
    static bool MutexLock(const std::string& mutexKey, const Tessel::Delegate<void()>& action);
    /// The mutex of the encoded key, owned by the caller until released.
    static std::unique_ptr<NamedMutex> MuteWaitOne(const std::string& mutexKey, bool isGlobal = true);
    /// Releases and closes the mutex; nothing for none.
    static void MuteRelease(std::unique_ptr<NamedMutex>& mutex);

private:
    static std::unique_ptr<NamedMutex> Acquire(const std::string& name);
};

}  // namespace Vesk::Plugins::Utils
