#include "platform/LogSupport.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Vesk::Plugins::Base::Detail {

namespace {

thread_local bool reportingOwnFailure = false;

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

}  // namespace

std::string LineStamp() {
    const LocalTime t = Now();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d,%03d", t.tm.tm_year + 1900, t.tm.tm_mon + 1,
                  t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millis);
    return text;
}

std::string FileStamp() {
    const LocalTime t = Now();
    char text[40];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d%02d", t.tm.tm_year % 100, t.tm.tm_mon + 1, t.tm.tm_mday,
                  t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millis / 10);
    return text;
}

std::recursive_mutex& LogFileLock() {
    static std::recursive_mutex lock;
    return lock;
}

void ReportToConsole(Tessel::LogKind kind, const std::string& text) {
    const bool outer = reportingOwnFailure;
    reportingOwnFailure = true;
    Tessel::Console::Instance().Log(kind, text);
    reportingOwnFailure = outer;
}

bool ReportingOwnFailure() {
    return reportingOwnFailure;
}

}  // namespace Vesk::Plugins::Base::Detail
