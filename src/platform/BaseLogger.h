#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Format.h"
#include "engine/scene/Console.h"

namespace Vesk::Plugins::Base {

/// The levels of the logger, as flags of a mask.
enum class LogLevel : std::int32_t {
    NONE = 0,
    DEBUG = 1,
    INFO = 2,
    WARNING = 4,
    ERROR = 8,
    EXCEPT = 16,
    CRITICAL = 32,
};

/// The level's enumerator name ("WARNING"); the empty text for a value that is no single level.
std::string_view LogLevelName(LogLevel level);

/// A value a convenience overload takes as a format argument (an argv span goes to the plain one).
template <class T>
concept FormatArgument =
    std::constructible_from<Tessel::FormatArg, T> && !std::convertible_to<T, std::span<const Tessel::FormatArg>>;

/// The one logger: every line passes the level mask, is formatted, stamped with the local time,
/// written and flushed to the current log file and echoed to the engine console. It also writes
/// the engine console's own messages to the file. Any thread may log; only the file takes a lock.
class BaseLogger {
public:
    /// True drops the line; told the line without its time stamp.
    using FilterMsgCallback = Tessel::Delegate<bool(const std::string&)>;
    /// Told every line that passed the level test, without its time stamp.
    using LogMsgCallback = Tessel::Delegate<void(const std::string&, LogLevel)>;

    /// The log file: one at a time, created by Init.
    class LogWriter {
    public:
        LogWriter();
        ~LogWriter();
        LogWriter(const LogWriter&) = delete;
        LogWriter& operator=(const LogWriter&) = delete;

        void Release();
        const std::string& GetCurLogName() const { return _logFilePath; }
        void WriteLog(const std::string& msg, LogLevel level, bool toConsole);
        /// Echoes to the console; a failing echo is reported on the console as an error.
        void SafeTesselEngineDebugOutput(const std::string& msg, LogLevel level);

    private:
        static void TesselEngineDebugOutput(const std::string& msg, LogLevel level);
        void Write(const std::string& msg, LogLevel level, bool toConsole);
        void ClearLogFile(int leaveFilesNum);

        std::string _logPath;
        std::string _logFileNamePattern = "log_game*.txt";
        static constexpr std::string_view _logFileFormatStr = "yyMMddHHmmssff";
        std::string _logFileName = "log_game{0}.txt";
        std::int32_t _levelLogFileNum = 3;
        std::string _logFilePath;
        std::unique_ptr<std::ofstream> _fs;
        bool _sw = false;  // the text writer over _fs exists
        Tessel::Delegate<void(const std::string&, LogLevel, bool)> _logWriter;
    };

    static constexpr std::string_view LOGGER_PREFIX = "[Logger]";
    /// The levels that are logged; start-up code sets it directly (60: warnings and worse).
    static inline std::int32_t currentLogLevels = 63;

    static void Debug(std::string_view message, std::span<const Tessel::FormatArg> argv = {},
                      std::source_location caller = std::source_location::current());
    static void Info(std::string_view message, std::span<const Tessel::FormatArg> argv = {},
                     std::source_location caller = std::source_location::current());
    static void Warning(std::string_view message, std::span<const Tessel::FormatArg> argv = {},
                        std::source_location caller = std::source_location::current());
    /// Info and warning lines without the caller prefix, whatever the stack-display switch says; the
    /// switch itself is not touched, so other threads' lines keep theirs.
    static void InfoNoStack(std::string_view message, std::span<const Tessel::FormatArg> argv = {});
    static void WarningNoStack(std::string_view message, std::span<const Tessel::FormatArg> argv = {});
    static void Error(std::string_view message, std::span<const Tessel::FormatArg> argv = {});
    static void Except(std::string_view message, std::span<const Tessel::FormatArg> argv = {});
    static void Critical(std::string_view message, std::span<const Tessel::FormatArg> argv = {});

    /// When the comparison fails: an error "Assert {0} #" with the formatted message, or with
    /// "comparison not pass!!" when there is no message.
    static void Assert(bool comparison, const std::optional<std::string>& message = std::nullopt,
                       std::span<const Tessel::FormatArg> argv = {});

    /// The message filled from argv when argv has elements, else the message unchanged; a failing
    /// format gives the failure's message instead.
    static std::string LoggerStringFormat(std::string_view message, std::span<const Tessel::FormatArg> argv);

    static void Init();
    static void Release();
    /// Sets `currentLogLevels` and starts the logger if nothing has yet: the log file is opened
    /// after the old ones are pruned, and engine messages are captured from then on. What start-up
    /// code uses, so that a quiet start under a strict mask is still in the file.
    static void SetLogLevels(std::int32_t levels);

    static bool GetShowStackState();
    static void SetShowStackState(bool showStack);
    static bool GetWriteState();
    static void SetWriteState(bool writeState);

    static void SetFilterMsgCallback(FilterMsgCallback fmCB);
    static void RegisterLogMsgCallBack(const LogMsgCallback& lmCB);
    static void UnRegisterLogMsgCallBack(const LogMsgCallback& lmCB);

    /// The caller prefix "Class.Method(): " for a call from the given place, or "StackInfo".
    static std::string GetStackInfo(const std::source_location& caller);
    /// One line per frame of the calling thread's stack, from the caller of the level operation out.
    static std::string GetStacksInfo();

    /// A format together with the place it is logged from.
    struct Message {
        std::string_view text;
        std::source_location caller;
        template <class S>
            requires std::convertible_to<const S&, std::string_view>
        Message(const S& t, std::source_location c = std::source_location::current())  // NOLINT
            : text(t), caller(c) {}
    };

    // Conveniences: Warning("{0} of {1}", a, b) logs with the arguments as its argv.
    template <FormatArgument... Args>
        requires(sizeof...(Args) > 0)
    static void Debug(Message message, Args&&... args) {
        if (!Enabled(LogLevel::DEBUG)) return;
        const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<Args>(args))...};
        Debug(message.text, argv, message.caller);
    }
    template <FormatArgument... Args>
        requires(sizeof...(Args) > 0)
    static void Info(Message message, Args&&... args) {
        if (!Enabled(LogLevel::INFO)) return;
        const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<Args>(args))...};
        Info(message.text, argv, message.caller);
    }
    template <FormatArgument... Args>
        requires(sizeof...(Args) > 0)
    static void Warning(Message message, Args&&... args) {
        if (!Enabled(LogLevel::WARNING)) return;
        const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<Args>(args))...};
        Warning(message.text, argv, message.caller);
    }
    template <FormatArgument... Args>
        requires(sizeof...(Args) > 0)
    static void Error(std::string_view message, Args&&... args) {
        if (!Enabled(LogLevel::ERROR)) return;
        const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<Args>(args))...};
        Error(message, argv);
    }
    template <FormatArgument... Args>
        requires(sizeof...(Args) > 0)
    static void Except(std::string_view message, Args&&... args) {
        if (!Enabled(LogLevel::EXCEPT)) return;
        const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<Args>(args))...};
        Except(message, argv);
    }
    template <FormatArgument... Args>
        requires(sizeof...(Args) > 0)
    static void Critical(std::string_view message, Args&&... args) {
        if (!Enabled(LogLevel::CRITICAL)) return;
        const Tessel::FormatArg argv[] = {Tessel::FormatArg(std::forward<Args>(args))...};
        Critical(message, argv);
    }

    static bool Enabled(LogLevel level) { return (currentLogLevels & static_cast<std::int32_t>(level)) != 0; }

private:
    friend class LogWriter;
    static void Log(const std::string& message, LogLevel level, bool toConsole = true);
    static void ProcessExceptionReport(const std::string& message, const std::string& stackTrace, Tessel::LogKind kind);
};

}  // namespace Vesk::Plugins::Base
