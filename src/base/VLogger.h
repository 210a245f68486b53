#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "engine/foundation/Format.h"
#include "platform/BaseLogger.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {

/// The game's logging entry point, for native code and scripts. Forwards to the levelled logger,
/// and on first use installs a filter there that drops any line equal to one of the last
/// MAX_CACHE_QUEUE_NUM lines it let through, whoever logged it. `args` fill the message's "{n}"
/// placeholders. Lines name the facade's own operation as their caller ("VLogger.Warning(): "), so
/// the same text logged from two places is one line to the filter. Safe from any thread; nothing
/// here throws for a logging reason.
class VLogger {
public:
    using Args = std::span<const Tessel::FormatArg>;
    using LogMsgCallback = Plugins::Base::BaseLogger::LogMsgCallback;

    static inline std::int32_t MAX_CACHE_QUEUE_NUM = 10;

    static void Debug(std::string_view message, Args args = {});
    /// Nothing at all, not even the filter, unless the INFO flag is set.
    static void Info(std::string_view message, Args args = {});
    static void Warning(std::string_view message, Args args = {});
    /// As Info and Warning, without the caller prefix for this line alone.
    static void InfoNoStack(std::string_view message, Args args = {});
    static void WarningNoStack(std::string_view message, Args args = {});
    static void Error(std::string_view message, Args args = {});
    static void Except(std::string_view message, Args args = {});
    static void Critical(std::string_view message, Args args = {});
    /// Errors of the network layer: logged as warnings, under the WARNING flag.
    static void SNError(std::string_view message, Args args = {});

    /// When the comparison fails, an error line "Assert <message> #"; never stops anything.
    static void Assert(bool comparison, const std::optional<std::string>& message = std::nullopt, Args args = {});
    /// When the comparison fails, a debug line "Test <message> #".
    static void Test(bool comparison, const std::optional<std::string>& message = std::nullopt, Args args = {});
    /// A debug line "Array: " and the items' texts joined by ", " (none gives the empty text).
    static void ArrayDebug(Args values);

    static bool GetShowStackState();
    static void SetShowStackState(bool showStack);
    static bool GetWriteState();
    static void SetWriteState(bool writeState);

    static void RegisterLogMsgCallBack(const LogMsgCallback& lmCB);
    static void UnRegisterLogMsgCallBack(const LogMsgCallback& lmCB);

    /// Ends logging for the rest of the process.
    static void Release();

private:
    /// Installs the duplicate filter, once in the process.
    static void Install();
    /// The duplicate filter: true drops the line.
    static bool HashString(const std::string& str);

    static inline std::optional<std::deque<std::string>> hashqueue;  // guarded by the filter's lock
};

void DescribeVLogger(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
