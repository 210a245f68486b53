#pragma once

#include <mutex>
#include <string>

#include "engine/foundation/Delegate.h"

namespace Tessel {

enum class LogKind : std::uint8_t { Error, Assert, Warning, Log, Exception };

/// The engine's console: every message goes to standard error and to the listeners of
/// `messageReceived`, on the thread that logs it. Safe from any thread; listeners are added on the
/// main thread before other threads log, and a listener may log again.
class Console {
public:
    using Listener = Delegate<void(const std::string& message, const std::string& stackTrace, LogKind kind)>;

    static Console& Instance();

    void Log(LogKind kind, const std::string& message, const std::string& stackTrace = {});
    void AddListener(Listener listener);
    void RemoveListener(const Listener& listener);
    /// Whether messages are also written to standard error (on by default).
    void SetEcho(bool echo) { _echo = echo; }

    static const char* KindName(LogKind kind);

private:
    Console() = default;

    std::recursive_mutex _lock;
    Multicast<void(const std::string&, const std::string&, LogKind)> _listeners;
    bool _echo = true;
};

}  // namespace Tessel
