#pragma once

#include <mutex>
#include <string>

#include "engine/scene/Console.h"

// What the logger and its file writer share.
namespace Vesk::Plugins::Base::Detail {

/// Serialises the writes to the log file and its closing; re-entrant for its holder.
std::recursive_mutex& LogFileLock();

/// Reports a failure of the logger itself straight to the console. While it does, this thread's
/// console messages are not captured, so that a failing writer is not fed its own report.
void ReportToConsole(Tessel::LogKind kind, const std::string& text);
bool ReportingOwnFailure();

/// The local time as "yyyy-MM-dd HH:mm:ss,fff" (stamps of lines) and "yyMMddHHmmssff" (names of files).
std::string LineStamp();
std::string FileStamp();

}  // namespace Vesk::Plugins::Base::Detail
