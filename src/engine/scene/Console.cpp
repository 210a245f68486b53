/*
 * Each message goes to standard error and then to the listeners under one recursive lock, so
 * output from different threads does not interleave and a listener that logs again does not
 * deadlock.
 */
#include "engine/scene/Console.h"

#include <cstdio>

namespace Tessel {

Console& Console::Instance() {
    static Console console;
    return console;
}

const char* Console::KindName(LogKind kind) {
    switch (kind) {
        case LogKind::Error:
            return "Error";
        case LogKind::Assert:
            return "Assert";
        case LogKind::Warning:
            return "Warning";
        case LogKind::Log:
            return "Log";
        case LogKind::Exception:
            return "Exception";
    }
    // Reached for a value outside the enum, such as one cast from an integer.
    return "Log";
}

void Console::Log(LogKind kind, const std::string& message, const std::string& stackTrace) {
    std::lock_guard guard(_lock);
    if (_echo) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    }
    _listeners(message, stackTrace, kind);
}

void Console::AddListener(Listener listener) {
    std::lock_guard guard(_lock);
    _listeners.Add(std::move(listener));
}

void Console::RemoveListener(const Listener& listener) {
    std::lock_guard guard(_lock);
    _listeners.Remove(listener);
}

}  // namespace Tessel
