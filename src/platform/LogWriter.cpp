#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/BaseLogger.h"
#include "platform/LogSupport.h"
#include "platform/PlatformPaths.h"

namespace Vesk::Plugins::Base {

namespace fs = std::filesystem;
using Detail::FileStamp;
using Detail::LogFileLock;
using Detail::ReportToConsole;
using Tessel::Console;
using Tessel::LogKind;

namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

/// A file name against a pattern with one '*' that stands for any text.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    const auto star = pattern.find('*');
    if (star == std::string_view::npos) return name == pattern;
    const auto head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

}  // namespace

BaseLogger::LogWriter::LogWriter() {
    _logPath = PlatformPaths::PersistentDataPath() + "/log/";
    std::error_code error;
    if (!fs::is_directory(_logPath, error)) fs::create_directories(_logPath, error);
    ClearLogFile(_levelLogFileNum - 1);
    _logFilePath = _logPath + Tessel::Format(_logFileName, {FileStamp()});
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
    std::lock_guard guard(LogFileLock());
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
        std::lock_guard guard(LogFileLock());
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
        if (MatchesPattern(it->path().filename().string(), _logFileNamePattern)) files.push_back(it->path().string());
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

}  // namespace Vesk::Plugins::Base
