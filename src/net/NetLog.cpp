/*
 * Passes the networking layer's log calls on to VLogger, and line formatting to BaseLogger,
 * turning the braced arguments into a span on the way.
 */
#include "net/NetLog.h"

#include "base/VLogger.h"
#include "platform/BaseLogger.h"

namespace Vesk::VeskEngine::Base {

namespace {

// The span owns nothing: it views the array behind the braces, which lives only until the calling
// statement ends.
std::span<const Tessel::FormatArg> Span(NetLog::Args args) {
    return {args.begin(), args.size()};
}

}  // namespace

std::string NetLog::FormatLine(std::string_view format, Args args) {
    return Plugins::Base::BaseLogger::LoggerStringFormat(format, Span(args));
}

void NetLog::Info(std::string_view format, Args args) {
    VLogger::Info(format, Span(args));
}

void NetLog::Warning(std::string_view format, Args args) {
    VLogger::Warning(format, Span(args));
}

void NetLog::Error(std::string_view format, Args args) {
    VLogger::Error(format, Span(args));
}

void NetLog::SNError(std::string_view format, Args args) {
    VLogger::SNError(format, Span(args));
}

void NetLog::Assert(bool condition, const std::optional<std::string>& message, Args args) {
    VLogger::Assert(condition, message, Span(args));
}

}  // namespace Vesk::VeskEngine::Base
