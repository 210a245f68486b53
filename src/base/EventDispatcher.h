#pragma once

#include "base/EventController.h"

namespace Vesk::VeskEngine::Utils {

/// The process's one event router, for parts of the game that do not know each other (the loading
/// chain reports its progress here). See EventController. Main thread only.
class EventDispatcher {
public:
    static EventController::Router& TheRouter() { return Controller().TheRouter(); }
    static void MarkAsPermanent(const std::string& eventType) { Controller().MarkAsPermanent(eventType); }
    static void Cleanup() { Controller().Cleanup(); }

    template <class... A>
    static void AddEventListener(std::string_view eventType, const Tessel::Delegate<void(A...)>& handler) {
        Controller().AddEventListener(eventType, handler);
    }
    template <class... A>
    static void RemoveEventListener(std::string_view eventType, const Tessel::Delegate<void(A...)>& handler) {
        Controller().RemoveEventListener(eventType, handler);
    }
    template <class... A>
    static void TriggerEvent(std::string_view eventType, const A&... args) {
        Controller().template TriggerEvent<A...>(eventType, args...);
    }

private:
    static EventController& Controller() {
        static EventController m_eventController;
        return m_eventController;
    }
};

}  // namespace Vesk::VeskEngine::Utils
