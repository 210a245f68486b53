/*
 * Drives the logger from native code, through the base logger and from Lua, and compares the lines
 * that reach the log file with the expected ones. A message that passes the level mask gets its
 * tag and arguments, is told to the listeners, and is then written unless the repeat filter drops
 * it. Facade, base logger and scripts share the mask and the filter, so what one of them sets or
 * logs affects the others.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LogFile.h"
#include "LuaFixture.h"
#include "base/VLogger.h"

using Vesk::Plugins::Base::BaseLogger;
using Vesk::Plugins::Base::LogLevel;
using Vesk::VeskEngine::Base::VLogger;

namespace {

// Turns the caller's name off, so that a line is just tag and text; with it on, the same warning
// would begin with "VLogger.Warning(): ".
struct Logging : LuaFixture {
    Logging() { VLogger::SetShowStackState(false); }

    /// The lines written while `body` runs.
    template <class Body>
    std::vector<std::string> Written(Body&& body) {
        // The file may already hold lines from earlier in the test, so their number is taken first
        // and that many are skipped afterwards.
        const std::size_t before = log.Lines().size();
        body();
        auto lines = log.Lines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
    }

    LogFile log;
};

// Builds the expected lines: prefix "twice: " and text "L" give " [WARNING]: twice: L".
std::vector<std::string> Warnings(const std::string& prefix, const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& text : texts) out.push_back(std::string(" [WARNING]: ").append(prefix).append(text));
    return out;
}

}  // namespace

// The window counts admitted lines. In "every fifth" the second and third L are dropped with 4 and
// 8 lines behind the first. By the last L, 1 to 12 have been admitted and have pushed the first L
// out, so it is written again. Had a drop renewed its place, only 9 to 12 would stand behind it
// and the last L would be dropped too.
TEST_F(Logging, DropsALineEqualToOneOfTheLastTenAdmitted) {
    const struct {
        const char* name;
        std::vector<std::string> logged, written;
    } cases[] = {
        {"twice", {"L", "L"}, {"L"}},
        {"nine between",
         {"L", "1", "2", "3", "4", "5", "6", "7", "8", "9", "L"},
         {"L", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"ten between",
         {"L", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "L"},
         {"L", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "L"}},
        // a dropped line does not refresh its place
        {"every fifth",
         {"L", "1", "2", "3", "4", "L", "5", "6", "7", "8", "L", "9", "10", "11", "12", "L"},
         {"L", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "L"}},
    };
    for (const auto& c : cases) {
        // The filter lives on from case to case, so the case name in front keeps an "L" of one
        // case from matching an "L" of another.
        const std::string prefix = std::string(c.name) + ": ";
        auto written = Written([&] {
            for (const auto& text : c.logged) VLogger::Warning(prefix + text);
        });
        EXPECT_EQ(written, Warnings(prefix, c.written)) << c.name;
    }
    // The level tag is part of the line.
    auto written = Written([] {
        // SNError logs at warning level, so its line equals the one before it and is dropped.
        // Error puts another tag on the same text, which makes it a new line.
        VLogger::Warning("same");
        VLogger::SNError("same");
        VLogger::Error("same");
    });
    EXPECT_EQ(written, (std::vector<std::string>{" [WARNING]: same", " [ERROR]: same"}));
}

TEST_F(Logging, ListenersHearDroppedLinesToo) {
    // The listener writes to this local by reference, so it has to be unregistered before the test
    // returns.
    std::vector<std::pair<std::string, LogLevel>> heard;
    auto listener = VLogger::LogMsgCallback::FromLambda(
        [&](const std::string& line, LogLevel level) { heard.emplace_back(line, level); });
    VLogger::RegisterLogMsgCallBack(listener);
    auto written = Written([] {
        // The filter compares finished lines: both calls become "twice 7", so the second is
        // dropped from the file but still heard.
        VLogger::Warning("twice {0}", std::vector<Tessel::FormatArg>{7});
        VLogger::Warning("twice {0}", std::vector<Tessel::FormatArg>{7});
    });
    EXPECT_EQ(written.size(), 1u);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, " [WARNING]: twice 7");
    EXPECT_EQ(heard[1].second, LogLevel::WARNING);
    VLogger::UnRegisterLogMsgCallBack(listener);
    VLogger::Warning("after");
    EXPECT_EQ(heard.size(), 2u);
}

// Uses neither the Logging fixture nor VLogger at first, because the first use of the facade
// brings the filter in, for the base logger as well. The count at the end is two unfiltered lines,
// the facade's own and one "other", 4 in all.
TEST(LoggingBeforeTheFacade, IsNotFiltered) {
    LogFile log;
    BaseLogger::SetShowStackState(false);
    BaseLogger::Warning("same");
    BaseLogger::Warning("same");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{" [WARNING]: same", " [WARNING]: same"}));
    VLogger::Debug("facade");
    BaseLogger::Warning("other");
    BaseLogger::Warning("other");
    EXPECT_EQ(log.Lines().size(), 4u);
}

TEST_F(Logging, LevelsBelowTheMaskCostNothing) {
    // 60 is 4 + 8 + 16 + 32, which leaves out the bits 1 and 2. The 63 set further down has all
    // six bits.
    BaseLogger::currentLogLevels = 60;  // what the main object sets: INFO and DEBUG off
    auto written = Written([] {
        VLogger::Info("quiet");
        VLogger::Debug("quiet");
        VLogger::Test(false);
        VLogger::ArrayDebug({});
    });
    EXPECT_TRUE(written.empty());
    BaseLogger::currentLogLevels = 63;
    // Info("quiet") did not reach the filter, so the line is new to it.
    EXPECT_EQ(Written([] { VLogger::Info("quiet"); }), (std::vector<std::string>{" [INFO]: quiet"}));

    // With just the ERROR bit set, SNError writes nothing, since it logs as a warning.
    BaseLogger::currentLogLevels = static_cast<int>(LogLevel::ERROR);
    EXPECT_TRUE(Written([] { VLogger::SNError("net down"); }).empty());
}

TEST_F(Logging, ScriptsLogWithTheFormatsArguments) {
    // The texts differ from case to case, or the filter would drop a later one. An argument is put
    // in as it is and not formatted again: "t={0}" with "{1}" gives "t={1}".
    const struct {
        const char* call;
        const char* line;  // the first line written; null for none
    } cases[] = {
        {R"(VLogger.Warning("x {0} {1} {2}", 5, true, 0.5))", " [WARNING]: x 5 True 0.5"},
        {R"(VLogger.SNError("net {0}", "down"))", " [WARNING]: net down"},
        {R"(VLogger.Error("braces {{}} {0}"))", " [ERROR]: braces {{}} {0}"},  // no arguments: as it is
        {R"(VLogger.Error("bad {1}", 1))", nullptr},                           // checked below
        {R"(VLogger.Assert(true, "never"))", nullptr},
        {R"(VLogger.Assert(false))", " [ERROR]: Assert comparison not pass!! #"},
        {R"(VLogger.Assert(false, "a={0}", 3))", " [ERROR]: Assert a=3 #"},
        {R"(VLogger.Test(false))", " [DEBUG]: Test comparison not pass!! #"},
        {R"(VLogger.Test(false, "t={0}", "{1}"))", " [DEBUG]: Test t={1} #"},
        {R"(VLogger.Test(true, "never"))", nullptr},
        {R"(VLogger.ArrayDebug({}))", " [DEBUG]: Array: "},
        {R"(VLogger.ArrayDebug({"a"}))", " [DEBUG]: Array: a"},
        {R"(VLogger.ArrayDebug({"a", 2, "{0}"}))", " [DEBUG]: Array: a, 2, {0}"},
    };
    for (const auto& c : cases) {
        auto written = Written([&] { Run(std::string("local VLogger = Vesk.VeskEngine.Base.VLogger\n") + c.call); });
        // The format asks for argument 1 where only argument 0 exists. That must end in some error
        // line; its wording is left open, so just the tag at the start is compared.
        if (std::string(c.call).find("bad") != std::string::npos) {
            ASSERT_FALSE(written.empty());
            EXPECT_EQ(written[0].rfind(" [ERROR]: ", 0), 0u) << written[0];
        } else if (c.line) {
            ASSERT_FALSE(written.empty()) << c.call;
            EXPECT_EQ(written[0], c.line) << c.call;
        } else {
            EXPECT_TRUE(written.empty()) << c.call;
        }
    }
    // Unregistering takes the same function value that was registered. The level reaches the
    // script as a number, 32 for Critical.
    Run(R"lua(
        local VLogger = Vesk.VeskEngine.Base.VLogger
        assert(VLogger.MAX_CACHE_QUEUE_NUM == 10)
        assert(VLogger.GetShowStackState() == false and VLogger.GetWriteState() == true)
        local heard = {}
        local function listener(line, level) heard[#heard + 1] = level end
        VLogger.RegisterLogMsgCallBack(listener)
        VLogger.Critical("seen")
        VLogger.UnRegisterLogMsgCallBack(listener)
        VLogger.Critical("not heard")
        assert(#heard == 1 and heard[1] == 32)
    )lua");
}

TEST_F(Logging, ReleaseEndsLogging) {
    int heard = 0;
    VLogger::RegisterLogMsgCallBack(
        VLogger::LogMsgCallback::FromLambda([&](const std::string&, LogLevel) { ++heard; }));
    VLogger::Warning("before");
    const auto before = log.Lines();
    // Released from a script, yet native callers of both loggers fall silent too, and the listener
    // stays at the one call for "before".
    Run("Vesk.VeskEngine.Base.VLogger.Release()");
    VLogger::Warning("after");
    VLogger::Critical("after");
    BaseLogger::Error("after");
    EXPECT_EQ(log.Lines(), before);
    EXPECT_EQ(heard, 1);
}

TEST_F(Logging, OneFilterForAllThreads) {
    // Atomic because the listener runs on the logging threads, possibly on several at once.
    std::atomic<int> heard = 0;
    VLogger::RegisterLogMsgCallBack(
        VLogger::LogMsgCallback::FromLambda([&](const std::string&, LogLevel) { ++heard; }));
    auto written = Written([] {
        std::vector<std::thread> threads;
        threads.reserve(8);
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 200; ++i) VLogger::SNError("socket closed");
            });
        // All threads must have ended before Written reads the log again, or lines could still be
        // on their way.
        for (auto& thread : threads) thread.join();
    });
    EXPECT_EQ(written, (std::vector<std::string>{" [WARNING]: socket closed"}));
    EXPECT_EQ(heard.load(), 8 * 200);
}

TEST_F(Logging, NamesTheFacadeAsTheCallerAndCanLeaveItOut) {
    // Undoes what the fixture set. The name in the line is that of the facade method, the same for
    // native and script callers, and WarningNoStack omits it for one line.
    VLogger::SetShowStackState(true);
    auto written = Written([&] {
        VLogger::Warning("from native");
        Run(R"lua(Vesk.VeskEngine.Base.VLogger.Warning("from a script"))lua");
        VLogger::SNError("net down");
        VLogger::WarningNoStack("bare");
    });
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(written[0], " [WARNING]: VLogger.Warning(): from native");
    EXPECT_EQ(written[1], " [WARNING]: VLogger.Warning(): from a script");
    EXPECT_EQ(written[2], " [WARNING]: VLogger.SNError(): net down");
    EXPECT_EQ(written[3], " [WARNING]: bare");
    EXPECT_TRUE(VLogger::GetShowStackState());  // the switch is untouched
}
