#pragma once

#include <string_view>
#include <utility>

#include "base/VLogger.h"
#include "platform/ApmSystem.h"
#include "platform/BaseLogger.h"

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

/// A monitoring report through `report`, with the arguments formatted in; nothing when it is null.
template <class... A>
void Report(const Plugins::Utils::LogRespondData::SimLogRespond& report, std::int32_t code, std::string_view message,
            A&&... args) {
    if (!report) return;
    const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<A>(args))..., Tessel::FormatArg()};
    report(code, Plugins::Base::BaseLogger::LoggerStringFormat(message,
                                                               std::span<const Tessel::FormatArg>(argv, sizeof...(A))));
}

}  // namespace Vesk::VeskEngine::Base::UpdateLog
