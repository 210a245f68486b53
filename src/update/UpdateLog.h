#pragma once

#include <string_view>
#include <utility>

#include "base/VLogger.h"

namespace Vesk::VeskEngine::Base::UpdateLog {

/// The facade's levels with their format arguments given in place.
template <class... A>
void Error(std::string_view message, A&&... args) {
    const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<A>(args))..., Tessel::FormatArg()};
    VLogger::Error(message, std::span<const Tessel::FormatArg>(argv, sizeof...(A)));
}
template <class... A>
void Warning(std::string_view message, A&&... args) {
    const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<A>(args))..., Tessel::FormatArg()};
    VLogger::Warning(message, std::span<const Tessel::FormatArg>(argv, sizeof...(A)));
}
template <class... A>
void Info(std::string_view message, A&&... args) {
    const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<A>(args))..., Tessel::FormatArg()};
    VLogger::Info(message, std::span<const Tessel::FormatArg>(argv, sizeof...(A)));
}

}  // namespace Vesk::VeskEngine::Base::UpdateLog
