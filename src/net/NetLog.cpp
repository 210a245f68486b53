#include "net/NetLog.h"

#include "engine/scene/Console.h"

namespace Vesk::VeskEngine::Base {

using Tessel::Console;
using Tessel::LogKind;

std::string NetLog::FormatLine(std::string_view format, Args args) {
    if (args.size() == 0) return std::string(format);
    try {
        return Tessel::Format(format, args);
    } catch (const std::exception& e) {
        return e.what();
    }
}

void NetLog::Info(std::string_view format, Args args) {
    Console::Instance().Log(LogKind::Log, FormatLine(format, args));
}

void NetLog::Warning(std::string_view format, Args args) {
    Console::Instance().Log(LogKind::Warning, FormatLine(format, args));
}

void NetLog::Error(std::string_view format, Args args) {
    Console::Instance().Log(LogKind::Error, FormatLine(format, args));
}

void NetLog::SNError(std::string_view format, Args args) {
    Warning(format, args);
}

void NetLog::Assert(bool condition, const std::optional<std::string>& message, Args args) {
    if (condition) return;
    Error("Assert {0} #", {message ? FormatLine(*message, args) : std::string("comparison not pass!!")});
}

}  // namespace Vesk::VeskEngine::Base
