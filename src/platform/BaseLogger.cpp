#include "platform/BaseLogger.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/CallStack.h"
#include "platform/LogSupport.h"

namespace Vesk::Plugins::Base {

using Tessel::Console;
using Tessel::LogKind;

namespace {

/// The logger's switches and slots. The switches are read by every thread without a lock; the
/// slots are set at start-up on the main thread and copied by each line under a short lock.
struct LoggerState {
    std::atomic<bool> showStack{true};
    std::atomic<bool> write{true};
    std::mutex slots;
    BaseLogger::FilterMsgCallback filter;
    Tessel::Multicast<void(const std::string&, LogLevel)> listeners;
    std::atomic<std::shared_ptr<BaseLogger::LogWriter>> writer;
    Console::Listener capture;
    bool capturing = false;
};

LoggerState& state() {
    static LoggerState s;
    return s;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::NONE:
            return "NONE";
        case LogLevel::DEBUG:
            return "DEBUG";
        case LogLevel::INFO:
            return "INFO";
        case LogLevel::WARNING:
            return "WARNING";
        case LogLevel::ERROR:
            return "ERROR";
        case LogLevel::EXCEPT:
            return "EXCEPT";
        case LogLevel::CRITICAL:
            return "CRITICAL";
    }
    return {};
}

// BaseLogger -------------------------------------------------------------------------------------------

namespace {

std::once_flag startOnce;

void StartOnce() {
    std::call_once(startOnce, [] {
        BaseLogger::Init();
        auto& s = state();
        Console::Instance().AddListener(s.capture);
        s.capturing = true;
    });
}

}  // namespace

void BaseLogger::ProcessExceptionReport(const std::string& message, const std::string& stackTrace, LogKind kind) {
    if (Detail::ReportingOwnFailure() || message.starts_with(LOGGER_PREFIX)) return;
    LogLevel level;
    switch (kind) {
        case LogKind::Error:
            level = LogLevel::ERROR;
            break;
        case LogKind::Assert:
            level = LogLevel::DEBUG;
            break;
        case LogKind::Warning:
            level = LogLevel::WARNING;
            break;
        case LogKind::Log:
            level = LogLevel::INFO;
            break;
        case LogKind::Exception:
            level = LogLevel::EXCEPT;
            break;
        default:
            level = LogLevel::DEBUG;
            break;
    }
    if (!Enabled(level)) return;
    Log(" [SYS_" + std::string(LogLevelName(level)) + "]: " + message + "\n" + stackTrace, level, false);
}

std::string BaseLogger::LoggerStringFormat(std::string_view message, std::span<const Tessel::FormatArg> argv) {
    if (argv.empty()) return std::string(message);
    try {
        return Tessel::Format(message, argv);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string BaseLogger::GetStackInfo(const std::source_location& caller) {
    if (caller.function_name() == nullptr || *caller.function_name() == '\0') return "StackInfo";
    return CallerName(caller) + "(): ";
}

std::string BaseLogger::GetStacksInfo() {
    // The first line is the caller of the level operation.
    return StackText("Vesk::Plugins::Base::BaseLogger::");
}

namespace {

std::string Tag(LogLevel level) {
    return " [" + std::string(LogLevelName(level)) + "]: ";
}

}  // namespace

#define VESK_LEVEL_WITH_CALLER(NAME, LEVEL)                                                                       \
    void BaseLogger::NAME(std::string_view message, std::span<const Tessel::FormatArg> argv,                      \
                          std::source_location caller) {                                                          \
        if (!Enabled(LEVEL)) return;                                                                              \
        StartOnce();                                                                                              \
        const std::string text = LoggerStringFormat(message, argv);                                               \
        const std::string prefix = state().showStack.load(std::memory_order_relaxed) ? GetStackInfo(caller) : ""; \
        Log(Tag(LEVEL) + prefix + text, LEVEL, true);                                                             \
    }

#define VESK_LEVEL_WITH_STACK(NAME, LEVEL)                                                                  \
    void BaseLogger::NAME(std::string_view message, std::span<const Tessel::FormatArg> argv) {              \
        if (!Enabled(LEVEL)) return;                                                                        \
        StartOnce();                                                                                        \
        const std::string text = LoggerStringFormat(message, argv);                                         \
        const std::string stack = state().showStack.load(std::memory_order_relaxed) ? GetStacksInfo() : ""; \
        Log(Tag(LEVEL) + text + "\n" + stack, LEVEL, true);                                                 \
    }

void BaseLogger::InfoNoStack(std::string_view message, std::span<const Tessel::FormatArg> argv) {
    if (!Enabled(LogLevel::INFO)) return;
    StartOnce();
    Log(Tag(LogLevel::INFO) + LoggerStringFormat(message, argv), LogLevel::INFO, true);
}

void BaseLogger::WarningNoStack(std::string_view message, std::span<const Tessel::FormatArg> argv) {
    if (!Enabled(LogLevel::WARNING)) return;
    StartOnce();
    Log(Tag(LogLevel::WARNING) + LoggerStringFormat(message, argv), LogLevel::WARNING, true);
}

VESK_LEVEL_WITH_CALLER(Debug, LogLevel::DEBUG)
VESK_LEVEL_WITH_CALLER(Info, LogLevel::INFO)
VESK_LEVEL_WITH_CALLER(Warning, LogLevel::WARNING)
VESK_LEVEL_WITH_STACK(Error, LogLevel::ERROR)
VESK_LEVEL_WITH_STACK(Except, LogLevel::EXCEPT)
VESK_LEVEL_WITH_STACK(Critical, LogLevel::CRITICAL)

#undef VESK_LEVEL_WITH_CALLER
#undef VESK_LEVEL_WITH_STACK

void BaseLogger::Assert(bool comparison, const std::optional<std::string>& message,
                        std::span<const Tessel::FormatArg> argv) {
    if (comparison || !Enabled(LogLevel::ERROR)) return;
    const std::string text = message ? LoggerStringFormat(*message, argv) : "comparison not pass!!";
    const Tessel::FormatArg args[] = {text};
    Error("Assert {0} #", args);
}

void BaseLogger::Log(const std::string& message, LogLevel level, bool toConsole) {
    auto& s = state();
    Tessel::Multicast<void(const std::string&, LogLevel)> listeners;
    FilterMsgCallback filter;
    {
        std::lock_guard guard(s.slots);
        listeners = s.listeners;
        filter = s.filter;
    }
    listeners(message, level);
    if (filter && filter(message)) return;
    const auto writer = s.writer.load();
    if (!writer) return;
    if (s.write.load(std::memory_order_relaxed)) {
        writer->WriteLog(Detail::LineStamp() + message, level, toConsole);
    } else {
        writer->SafeTesselEngineDebugOutput(message, level);
    }
}

void BaseLogger::Init() {
    auto& s = state();
    static const bool hooked = (s.capture = Console::Listener(&ProcessExceptionReport), true);
    (void)hooked;
    if (s.writer.load()) return;
    std::lock_guard guard(Detail::LogFileLock());
    if (!s.writer.load()) s.writer.store(std::make_shared<LogWriter>());
}

void BaseLogger::Release() {
    std::call_once(startOnce, [] {});  // a released logger does not start itself again
    auto& s = state();
    // The console calls its listeners under its own lock, and the capture takes the slots' lock:
    // never hold the slots' lock while calling the console.
    if (std::exchange(s.capturing, false)) Console::Instance().RemoveListener(s.capture);
    {
        std::lock_guard guard(s.slots);
        s.filter = nullptr;
        s.listeners.Clear();
    }
    std::lock_guard guard(Detail::LogFileLock());
    if (auto writer = s.writer.exchange(nullptr)) writer->Release();
}

void BaseLogger::SetLogLevels(std::int32_t levels) {
    StartOnce();
    currentLogLevels = levels;
}

bool BaseLogger::GetShowStackState() {
    StartOnce();
    return state().showStack.load(std::memory_order_relaxed);
}

void BaseLogger::SetShowStackState(bool showStack) {
    StartOnce();
    state().showStack.store(showStack, std::memory_order_relaxed);
}

bool BaseLogger::GetWriteState() {
    StartOnce();
    return state().write.load(std::memory_order_relaxed);
}

void BaseLogger::SetWriteState(bool writeState) {
    StartOnce();
    state().write.store(writeState, std::memory_order_relaxed);
}

void BaseLogger::SetFilterMsgCallback(FilterMsgCallback fmCB) {
    StartOnce();
    std::lock_guard guard(state().slots);
    state().filter = std::move(fmCB);
}

void BaseLogger::RegisterLogMsgCallBack(const LogMsgCallback& lmCB) {
    StartOnce();
    bool duplicate = false;
    {
        std::lock_guard guard(state().slots);
        duplicate = !state().listeners.AddUnique(lmCB) && lmCB;
    }
    if (duplicate) Warning("BaseLogger RegisterLogMsgCallBack duplicate ({0})", lmCB.Describe());
}

void BaseLogger::UnRegisterLogMsgCallBack(const LogMsgCallback& lmCB) {
    StartOnce();
    std::lock_guard guard(state().slots);
    state().listeners.Remove(lmCB);
}

}  // namespace Vesk::Plugins::Base
