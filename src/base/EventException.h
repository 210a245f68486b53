#pragma once

#include <exception>

#include "engine/foundation/Error.h"

namespace Vesk::VeskEngine::Utils {

/// A listener or a trigger that does not fit its event's listener type.
class EventException : public Tessel::Error {
public:
    explicit EventException(const std::string& message) : Error(message) {}
    EventException(const std::string& message, std::exception_ptr inner) : Error(message), _inner(std::move(inner)) {}

    /// The error this one wraps, or null.
    const std::exception_ptr& inner() const { return _inner; }

private:
    std::exception_ptr _inner;
};

}  // namespace Vesk::VeskEngine::Utils
