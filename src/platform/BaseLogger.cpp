#include "platform/BaseLogger.h"

#include <backtrace.h>
#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/PlatformPaths.h"

namespace Vesk::Plugins::Base {

namespace fs = std::filesystem;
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

/// Serialises the file writes and the closing of the file; re-entrant for its holder.
std::recursive_mutex& locker() {
    static std::recursive_mutex lock;
    return lock;
}

/// Set while this thread reports a failure of the logger itself to the console, so that the
/// capture does not feed the report back into the failing writer.
thread_local bool reportingOwnFailure = false;

void ReportToConsole(LogKind kind, const std::string& text) {
    const bool outer = reportingOwnFailure;
    reportingOwnFailure = true;
    Console::Instance().Log(kind, text);
    reportingOwnFailure = outer;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

struct LocalTime {
    std::tm tm{};
    int millis = 0;
};

LocalTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    LocalTime t;
    localtime_r(&seconds, &t.tm);
    const auto sinceEpoch = now.time_since_epoch();
    t.millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch))
                                    .count());
    return t;
}

/// "yyyy-MM-dd HH:mm:ss,fff"
std::string LineStamp(const LocalTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d,%03d", t.tm.tm_year + 1900, t.tm.tm_mon + 1,
                  t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millis);
    return text;
}

/// "yyMMddHHmmssff"
std::string FileStamp(const LocalTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d%02d", t.tm.tm_year % 100, t.tm.tm_mon + 1, t.tm.tm_mday,
                  t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millis / 10);
    return text;
}

bool MatchesLogFileName(const std::string& name) {
    constexpr std::string_view head = "log_game", tail = ".txt";
    return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

// Call stacks ----------------------------------------------------------------------------------------

backtrace_state* TraceState() {
    static backtrace_state* s = backtrace_create_state(nullptr, 1, nullptr, nullptr);
    return s;
}

std::string Demangle(const char* name) {
    if (!name) return {};
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !plain) return name;
    std::string text = plain;
    std::free(plain);
    return text;
}

void IgnoreTraceError(void*, const char*, int) {}

struct Frames {
    std::string text;
    bool inLogger = true;  // still in the logger's own frames, which are left out
};

void AppendSymbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
    if (symbol) *static_cast<std::string*>(data) = Demangle(symbol);
}

int AppendFrame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
    auto& frames = *static_cast<Frames*>(data);
    if (pc == static_cast<std::uintptr_t>(-1)) return 0;
    std::string name;
    if (function) {
        name = Demangle(function);
    } else {
        backtrace_syminfo(TraceState(), pc, AppendSymbol, IgnoreTraceError, &name);
    }
    if (frames.inLogger && name.find("Vesk::Plugins::Base::BaseLogger::") != std::string::npos) return 0;
    frames.inLogger = false;
    if (name.empty()) {
        char address[32];
        std::snprintf(address, sizeof address, "0x%zx", static_cast<std::size_t>(pc));
        name = address;
    }
    frames.text += name;
    if (file) frames.text += " (" + std::string(file) + ":" + std::to_string(line) + ")";
    frames.text += '\n';
    return 0;
}

// The caller prefix ----------------------------------------------------------------------------------

/// "Class.Method" from a function signature such as "void Game::Foo<int>::Load(int) const"; a free
/// function takes the stem of its file in place of the class.
std::string CallerName(const std::source_location& where) {
    const std::string_view signature = where.function_name();
    // The qualified name ends at the first '(' outside template arguments.
    int depth = 0;
    std::size_t end = std::string_view::npos;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const char c = signature[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0) {
            end = i;
            break;
        }
    }
    if (end == std::string_view::npos) end = signature.size();
    // Split the qualified name on "::" and blanks outside template arguments.
    std::vector<std::string_view> parts;
    depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = signature[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ' ') {
            parts.clear();  // what came before was the result type or a qualifier
            start = i + 1;
        } else if (depth == 0 && c == '{') {
            const std::size_t close = signature.find('}', i);  // "{anonymous}" names no class
            if (close == std::string_view::npos || close >= end) break;
            i = close;
            start = close + 1;
        } else if (depth == 0 && c == ':' && i + 1 < end && signature[i + 1] == ':') {
            if (i > start) parts.push_back(signature.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    parts.push_back(signature.substr(start, end - start));
    auto simple = [](std::string_view name) { return std::string(name.substr(0, name.find('<'))); };
    const std::string method = simple(parts.back());
    std::string owner;
    if (parts.size() >= 2) {
        owner = simple(parts[parts.size() - 2]);
    } else {
        owner = fs::path(where.file_name()).stem().string();
    }
    return owner + "." + method;
}

void StartOnce();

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

// LogWriter ----------------------------------------------------------------------------------------------

BaseLogger::LogWriter::LogWriter() {
    _logPath = PlatformPaths::PersistentDataPath() + "/log/";
    std::error_code error;
    if (!fs::is_directory(_logPath, error)) fs::create_directories(_logPath, error);
    ClearLogFile(_levelLogFileNum - 1);
    _logFilePath = _logPath + Tessel::Format(_logFileName, {FileStamp(Now())});
    _logWriter = Tessel::Delegate<void(const std::string&, LogLevel, bool)>::FromLambda(
        [this](const std::string& msg, LogLevel level, bool toConsole) { Write(msg, level, toConsole); });
    auto file = std::make_unique<std::ofstream>(_logFilePath, std::ios::binary | std::ios::trunc);
    if (!*file) {
        ReportToConsole(LogKind::Error, "can't create the log file " + _logFilePath + " (" + ErrnoText() + ")");
        return;
    }
    *file << "\xEF\xBB\xBF";
    file->flush();
    _fs = std::move(file);
    _sw = true;
}

BaseLogger::LogWriter::~LogWriter() {
    Release();
}

void BaseLogger::LogWriter::Release() {
    std::lock_guard guard(locker());
    _sw = false;
    if (_fs) {
        _fs->close();
        _fs.reset();
    }
}

void BaseLogger::LogWriter::WriteLog(const std::string& msg, LogLevel level, bool toConsole) {
    _logWriter(msg, level, toConsole);
}

void BaseLogger::LogWriter::SafeTesselEngineDebugOutput(const std::string& msg, LogLevel level) {
    try {
        TesselEngineDebugOutput(msg, level);
    } catch (const std::exception& e) {
        ReportToConsole(LogKind::Error, e.what());
    }
}

void BaseLogger::LogWriter::TesselEngineDebugOutput(const std::string& msg, LogLevel level) {
    LogKind kind;
    switch (level) {
        case LogLevel::DEBUG:
        case LogLevel::INFO:
            kind = LogKind::Log;
            break;
        case LogLevel::WARNING:
            kind = LogKind::Warning;
            break;
        case LogLevel::ERROR:
        case LogLevel::EXCEPT:
        case LogLevel::CRITICAL:
            kind = LogKind::Error;
            break;
        default:
            return;
    }
    Console::Instance().Log(kind, std::string(LOGGER_PREFIX) + msg);
}

void BaseLogger::LogWriter::Write(const std::string& msg, LogLevel level, bool toConsole) {
    // The echo goes out before the file lock is taken: the console calls its listeners under a
    // lock of its own, and one of them (the capture) writes here, so holding both in turn would
    // let two threads deadlock.
    std::string failure;
    if (toConsole) {
        try {
            TesselEngineDebugOutput(msg, level);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    {
        std::lock_guard guard(locker());
        if (_sw && _fs) {
            *_fs << msg << '\n';
            _fs->flush();
            if (!*_fs) {
                failure = "can't write the log file " + _logFilePath + " (" + ErrnoText() + ")";
                _fs->clear();
            }
        }
    }
    if (!failure.empty()) ReportToConsole(LogKind::Error, failure);
}

void BaseLogger::LogWriter::ClearLogFile(int leaveFilesNum) {
    std::vector<std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(_logPath, error), end; !error && it != end; it.increment(error)) {
        if (MatchesLogFileName(it->path().filename().string())) files.push_back(it->path().string());
    }
    if (error) {
        ReportToConsole(LogKind::Error, Tessel::Format("can't get log files ({0})", {error.message()}));
        return;
    }
    if (static_cast<int>(files.size()) <= leaveFilesNum) return;
    std::sort(files.begin(), files.end());
    const std::size_t excess = files.size() - static_cast<std::size_t>(std::max(leaveFilesNum, 0));
    for (std::size_t i = 0; i < excess; ++i) {
        std::error_code removeError;
        if (!fs::remove(files[i], removeError) || removeError) {
            const std::string reason = removeError ? removeError.message() : "the file is gone";
            ReportToConsole(LogKind::Warning, Tessel::Format("delete {0} failed ({1})", {files[i], reason}));
        }
    }
}

// BaseLogger -------------------------------------------------------------------------------------------

namespace {

std::once_flag startOnce;

void StartOnce() {
    std::call_once(startOnce, [] {
        BaseLogger::Init();
        auto& s = state();
        std::lock_guard guard(s.slots);
        Console::Instance().AddListener(s.capture);
        s.capturing = true;
    });
}

}  // namespace

void BaseLogger::ProcessExceptionReport(const std::string& message, const std::string& stackTrace, LogKind kind) {
    if (reportingOwnFailure || message.starts_with(LOGGER_PREFIX)) return;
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
    Frames frames;
    backtrace_full(TraceState(), 0, AppendFrame, IgnoreTraceError, &frames);
    return frames.text;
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
        writer->WriteLog(LineStamp(Now()) + message, level, toConsole);
    } else {
        writer->SafeTesselEngineDebugOutput(message, level);
    }
}

void BaseLogger::Init() {
    auto& s = state();
    if (!s.capture) {
        std::lock_guard guard(s.slots);
        if (!s.capture) s.capture = Console::Listener(&ProcessExceptionReport);
    }
    if (s.writer.load()) return;
    std::lock_guard guard(locker());
    if (!s.writer.load()) s.writer.store(std::make_shared<LogWriter>());
}

void BaseLogger::Release() {
    std::call_once(startOnce, [] {});  // a released logger does not start itself again
    auto& s = state();
    {
        std::lock_guard guard(s.slots);
        if (s.capturing) Console::Instance().RemoveListener(s.capture);
        s.capturing = false;
        s.filter = nullptr;
        s.listeners.Clear();
    }
    std::lock_guard guard(locker());
    if (auto writer = s.writer.exchange(nullptr)) writer->Release();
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
