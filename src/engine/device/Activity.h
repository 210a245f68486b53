#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/reflect/Variant.h"

namespace Tessel {

/// The application layer that hosts the engine on a device: it owns the platform's services and
/// native dialogs. The engine calls its methods by name with typed arguments; the host answers,
/// at once through the result or later by a message to a scene object.
class ActivityHost {
public:
    virtual ~ActivityHost() = default;
    /// The method's result, null for a method that returns nothing. Whatever the method raises
    /// reaches the caller.
    virtual Variant Call(const std::string& method, std::span<const Variant> args) = 0;
};

/// The one channel to the host. Calls go out on the main thread; messages come in from any
/// thread and are delivered at the start of the next frame, in the order they were posted, to
/// the first active scene object of the given name, whose components receive them as messages
/// by name with one text argument. A message for an object that is not there is dropped with a
/// console warning.
class Activity {
public:
    /// Makes `host` the current activity (null for none) and hooks message delivery into the
    /// frame loop, once. Main thread, at start-up.
    static void SetCurrent(std::shared_ptr<ActivityHost> host);
    /// The current activity, or null where no host runs.
    static std::shared_ptr<ActivityHost> Find();
    /// The current activity; raises Tessel::Error when none runs.
    static std::shared_ptr<ActivityHost> Current();

    /// Any thread.
    static void PostMessage(std::string objectName, std::string method, std::string text);
    /// Delivers what has been posted so far; the frame loop calls it. Main thread.
    static void DeliverMessages();
};

}  // namespace Tessel
