#include "base/EventController.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "base/VLogger.h"
#include "engine/foundation/Format.h"

namespace Vesk::VeskEngine::Utils {

namespace {

/// The readable name of a type, as the compiler spells it.
std::string TypeName(const char* mangled) {
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    return out;
}

std::string TypeName(std::type_index type) {
    return TypeName(type.name());
}

}  // namespace

void EventController::Cleanup() {
    std::erase_if(m_theRouter, [this](const auto& entry) {
        return std::find(m_permanentEvents.begin(), m_permanentEvents.end(), entry.first) == m_permanentEvents.end();
    });
}

std::string EventController::AddError(std::string_view eventType, std::type_index current, std::type_index adding) {
    return Tessel::Format("Try to add not correct event {0}. Current type is {1}, adding type is {2}.",
                          {eventType, TypeName(current), TypeName(adding)});
}

std::string EventController::RemoveError(std::string_view eventType, std::type_index current, std::type_index adding) {
    return Tessel::Format("Remove listener {0}\" failed, Current type is {1}, adding type is {2}.",
                          {eventType, TypeName(current), TypeName(adding)});
}

std::string EventController::TriggerError(std::string_view eventType) {
    return Tessel::Format("TriggerEvent {0} error: types of parameters are not match.", {eventType});
}

void EventController::ReportListenerFailure(const std::exception& e) {
    Base::VLogger::Except(TypeName(typeid(e).name()) + ": " + e.what());
}

}  // namespace Vesk::VeskEngine::Utils
