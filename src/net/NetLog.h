#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/Format.h"

namespace Vesk::VeskEngine::Base {

/// The networking layer's way into the logging facade: the same levels, with the arguments given
/// in braces. Each fills its format's "{0}", "{1}" and never throws. Any thread.
struct NetLog {
    using Args = std::initializer_list<Tessel::FormatArg>;

    static void Info(std::string_view format, Args args = {});
    static void Warning(std::string_view format, Args args = {});
    static void Error(std::string_view format, Args args = {});
    /// The connection's own errors, logged at warning level.
    static void SNError(std::string_view format, Args args = {});
    /// Logs "Assert {0} #" at error level when the condition fails; the caller always goes on.
    static void Assert(bool condition, const std::optional<std::string>& message = std::nullopt, Args args = {});

    /// The format filled with the arguments, or unchanged without any; the failure's text on failure.
    static std::string FormatLine(std::string_view format, Args args);
};

}  // namespace Vesk::VeskEngine::Base
