/*
 * Checks the logger from three sides: its file in the scratch folder, the engine console it echoes
 * to, and the callbacks registered with it. Lines flow both ways, since the logger echoes its own
 * to the console and records what the engine logs there, so several tests make sure that nothing
 * goes round in a circle. Most tests turn the stack state off to get lines they can compare whole.
 * The others cover formatting, the level mask, filtering, release, pruning of old files, many
 * threads and a log folder that cannot be used.
 */
#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/PlatformTest.h"

using namespace Vesk::Plugins::Base;
using Tessel::Console;
using Tessel::LogKind;

namespace {

namespace fs = std::filesystem;

struct Logger : VeskTest::PlatformTest {
    fs::path LogFolder() const { return scratch.path() / "log"; }

    std::vector<std::string> LogFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(LogFolder())) names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting by name makes the positions used in the tests
        // dependable.
        std::sort(names.begin(), names.end());
        return names;
    }

    /// The current log file's content after its byte-order mark, with the stamps taken out.
    std::string FileText(bool* hadMark = nullptr) const {
        const auto names = LogFiles();
        // A test that leaves more than one file would otherwise compare the wrong one.
        EXPECT_EQ(names.size(), 1u);
        std::string text = scratch.Read("log/" + names.back());
        const bool mark = text.starts_with("\xEF\xBB\xBF");
        if (hadMark) *hadMark = mark;
        if (mark) text.erase(0, 3);
        // Matches a stamp at the start of the text or of a line and puts back the line break
        // before it, so a stamped " [INFO]: x" becomes just " [INFO]: x". Stamps inside a message
        // stay.
        static const std::regex stamp(R"((^|\n)\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3})");
        return std::regex_replace(text, stamp, "$1");
    }

    /// What the console receives.
    std::vector<std::string> consoleLines;
    // Records messages from this call on. The listener captures the fixture, so it may run only
    // while the fixture lives.
    void WatchConsole() {
        Console::Instance().AddListener(Console::Listener::FromLambda(
            [this](const std::string& message, const std::string&, LogKind) { consoleLines.push_back(message); }));
    }
};

/// A class that logs from its own method, and a facade that forwards.
struct Loader {
    static void Load() { BaseLogger::Warning("x"); }
};
struct Facade {
    static void Warning(std::string_view message) { BaseLogger::Warning(message); }
};
void FromAFreeFunction() {
    BaseLogger::Info("free");
}

}  // namespace

TEST_F(Logger, WritesStampedTaggedLinesWithCallerOrStack) {
    bool mark = false;
    Loader::Load();
    // A free function has no class, so the file's name, LoggerTest, takes its place in the tag.
    FromAFreeFunction();
    // The tag names the method that calls the logger, here the facade, and not the test that
    // called the facade.
    Facade::Warning("forwarded");
    BaseLogger::SetShowStackState(false);
    // With the stack state off, a line carries neither caller nor stack.
    BaseLogger::Error("e");
    BaseLogger::Warning("plain");
    BaseLogger::SetShowStackState(true);
    BaseLogger::Critical("c {0}", 1);
    const std::string text = FileText(&mark);
    EXPECT_TRUE(mark);
    const std::string head =
        " [WARNING]: Loader.Load(): x\n"
        " [INFO]: LoggerTest.FromAFreeFunction(): free\n"
        " [WARNING]: Facade.Warning(): forwarded\n"
        " [ERROR]: e\n\n"  // the record of an error is followed by an empty line
        " [WARNING]: plain\n"
        " [CRITICAL]: c 1\n";
    ASSERT_TRUE(text.starts_with(head)) << text;
    // The stack lines start at the caller of the level operation and end with an empty line.
    const std::string stack = text.substr(head.size());
    EXPECT_NE(stack.find("WritesStampedTaggedLinesWithCallerOrStack"), std::string::npos) << stack;
    EXPECT_TRUE(stack.ends_with("\n\n")) << stack;
    // The logger's own stack helper must not show up in the trace.
    EXPECT_EQ(stack.find("GetStacksInfo"), std::string::npos) << stack;

    const std::regex stamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[WARNING\]: Loader\.Load\(\): x$)");
    // Skips the 3 bytes of the byte-order mark, then looks at the first line with its stamp still
    // on.
    const std::string raw = scratch.Read("log/" + LogFiles().back()).substr(3);
    EXPECT_TRUE(std::regex_match(raw.substr(0, raw.find('\n')), stamped)) << raw;
    // A default source location names no function, so a fixed word stands in for it.
    EXPECT_EQ(BaseLogger::GetStackInfo(std::source_location()), "StackInfo");
}

TEST_F(Logger, FormatsOnlyWithArgumentsAndLogsAFailedFormat) {
    BaseLogger::SetShowStackState(false);
    // One argument, so {0} is valid and {1} is out of range.
    const Tessel::FormatArg one[] = {7};
    const struct {
        const char* format;
        std::span<const Tessel::FormatArg> argv;
        const char* expected;
    } cases[] = {
        {"keep {0} and {{", {}, "keep {0} and {{"},
        {"{0:F2}", one, "7.00"},
        {"{1}", one, nullptr},  // the failure's message, whatever it says
    };
    for (const auto& c : cases) {
        // Without arguments the text is returned untouched, so even "{{" stays doubled and a
        // message with stray braces is no error.
        const std::string text = BaseLogger::LoggerStringFormat(c.format, c.argv);
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << c.format;
        } else {
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find("{1}"), std::string::npos) << text;
        }
    }
    BaseLogger::Warning("{1}", one);
    // A bad format costs the message but not the line: the failure's text is logged at the same
    // level.
    EXPECT_EQ(FileText(), " [WARNING]: " + BaseLogger::LoggerStringFormat("{1}", one) + "\n");

    // A condition that holds logs nothing. One that fails logs at error level, with a default text
    // if none is given.
    BaseLogger::Assert(true, "fine");
    BaseLogger::Assert(false);
    BaseLogger::Assert(false, "n={0}", one);
    // The captured line ends in a single line break; the extra empty line after an error appears
    // in the file.
    EXPECT_EQ(TakeLines().back(), " [ERROR]: Assert n=7 #\n");
    EXPECT_NE(FileText().find(" [ERROR]: Assert comparison not pass!! #\n\n"), std::string::npos);
}

TEST_F(Logger, TheMaskSilencesLevelsBeforeAnythingHappens) {
    // With this mask Warning gets through, while Debug, Info and an Assert coming from the engine
    // do not.
    BaseLogger::currentLogLevels = 60;
    BaseLogger::Debug("d");
    BaseLogger::Info("i {0}", 1);
    BaseLogger::Warning("w");
    Console::Instance().Log(LogKind::Assert, "engine assert", "trace");
    EXPECT_EQ(TakeLines(), std::vector<std::string>{
                               " [WARNING]: Logger_TheMaskSilencesLevelsBeforeAnythingHappens_Test.TestBody(): w"});
}

TEST_F(Logger, CapturesEngineMessagesButNotItsOwnEcho) {
    WatchConsole();
    BaseLogger::SetShowStackState(false);
    Console::Instance().Log(LogKind::Warning, "engine says", "at frame 3");
    Console::Instance().Log(LogKind::Exception, "it broke", "");
    // Recognised by its prefix: a message starting with "[Logger]" is taken for the logger's own
    // echo and not recorded, whoever wrote it.
    Console::Instance().Log(LogKind::Log, "[Logger] looks like mine", "");
    BaseLogger::Info("mine");
    // A captured message is followed by its stack text on the next line. The exception has none,
    // which leaves an empty line.
    EXPECT_EQ(FileText(),
              " [SYS_WARNING]: engine says\nat frame 3\n"
              " [SYS_EXCEPT]: it broke\n\n"
              " [INFO]: mine\n");
    // Captured lines are not echoed back; the logger's own line is echoed with its prefix and stamp.
    ASSERT_EQ(consoleLines.size(), 4u);
    EXPECT_TRUE(std::regex_match(consoleLines[3], std::regex(R"(\[Logger\]\d{4}-.* \[INFO\]: mine)")))
        << consoleLines[3];
}

TEST_F(Logger, WithWritingOffLinesGoOnlyToTheConsoleUnstamped) {
    BaseLogger::SetShowStackState(false);
    BaseLogger::SetWriteState(false);
    EXPECT_FALSE(BaseLogger::GetWriteState());
    WatchConsole();
    BaseLogger::Warning("w");
    // With writing off, the captured message is echoed too. The logger listens before the watcher
    // does and echoes from inside its listener, so the echo arrives ahead of the message that
    // caused it.
    Console::Instance().Log(LogKind::Error, "engine", "trace");
    // The file is still there, holding no lines.
    EXPECT_EQ(FileText(), "");
    EXPECT_EQ(consoleLines,
              (std::vector<std::string>{"[Logger] [WARNING]: w", "[Logger] [SYS_ERROR]: engine\ntrace", "engine"}));
}

TEST_F(Logger, ListenersFilterAndRelease) {
    BaseLogger::SetShowStackState(false);
    int calls = 0;
    const auto listener = BaseLogger::LogMsgCallback::FromLambda([&calls](const std::string&, LogLevel) { ++calls; });
    BaseLogger::RegisterLogMsgCallBack(listener);
    // The same delegate again is refused with a warning, and that warning reaches the listener
    // already registered, which makes the first call.
    BaseLogger::RegisterLogMsgCallBack(listener);
    EXPECT_EQ(calls, 1);  // told of the duplicate warning once
    EXPECT_TRUE(Logged("BaseLogger RegisterLogMsgCallBack duplicate (lambda)"));

    // Returning true keeps a line out of the file. Listeners hear it all the same: 1 for the
    // duplicate warning, 1 for the dropped line and 1 for the kept one make 3.
    BaseLogger::SetFilterMsgCallback(BaseLogger::FilterMsgCallback::FromLambda(
        [](const std::string& line) { return line.find("drop") != std::string::npos; }));
    BaseLogger::Info("drop me");
    BaseLogger::Info("keep me");
    EXPECT_EQ(calls, 3);  // the dropped line too
    BaseLogger::UnRegisterLogMsgCallBack(listener);
    BaseLogger::Info("unheard");
    EXPECT_EQ(calls, 3);

    WatchConsole();
    // After this the logger is silent on both sides: its own line reaches neither file nor
    // console, and the engine's message is no longer captured.
    BaseLogger::Release();
    BaseLogger::Error("after");
    Console::Instance().Log(LogKind::Error, "engine after", "");
    EXPECT_EQ(consoleLines, std::vector<std::string>{"engine after"});
    EXPECT_EQ(FileText(),
              " [WARNING]: BaseLogger RegisterLogMsgCallBack duplicate (lambda)\n"
              " [INFO]: keep me\n"
              " [INFO]: unheard\n");
}

TEST_F(Logger, StartUpKeepsTheTwoNewestEarlierFiles) {
    // The fixture has started the logger already; a second writer prunes like a new start.
    const char* earlier[] = {"log_game240101000000.txt", "log_game240102000000.txt", "log_game240103000000.txt",
                             "log_game240104000000.txt", "log_game240105000000.txt", "other.txt"};
    // Ends the running log before its folder is removed, so that Init below makes a fresh start
    // among the older files.
    BaseLogger::Release();
    fs::remove_all(LogFolder());
    for (const char* name : earlier) scratch.Write(std::string("log/") + name, "old");
    BaseLogger::Init();
    const auto names = LogFiles();
    // Five earlier logs shrink to the two newest, the new file is added, and other.txt is left
    // alone because it is not named like a log.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "log_game240104000000.txt");
    EXPECT_EQ(names[1], "log_game240105000000.txt");
    EXPECT_TRUE(std::regex_match(names[2], std::regex(R"(log_game\d{14}\.txt)"))) << names[2];
    EXPECT_EQ(names[3], "other.txt");
}

TEST_F(Logger, LinesFromManyThreadsStayWhole) {
    // Even threads log through the logger, odd ones through the engine console, which the logger
    // captures: both paths meet in the one file.
    constexpr int threads = 8, lines = 200;
    // The long tail lets the check below notice a line that was cut or mixed with another.
    const std::string tail(100, 'x');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it; tail by reference, since it
        // lives until the threads are joined.
        workers.emplace_back([t, &tail] {
            for (int i = 0; i < lines; ++i) {
                if (t % 2 == 0) {
                    BaseLogger::Warning("thread {0} line {1} {2}", t, i, tail);
                } else {
                    Console::Instance().Log(LogKind::Warning, Tessel::Format("thread {0} line {1} {2}", {t, i, tail}));
                }
            }
        });
    }
    // The file is read only after the last writer has finished.
    for (auto& w : workers) w.join();
    std::istringstream file(FileText());
    std::vector<int> next(threads, 0);
    int count = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty()) continue;  // the empty stack text of a captured line
        int t = -1, i = -1;
        // The two patterns stand for the two paths: a direct line carries the caller's tag, a
        // captured one the SYS_ tag without a caller.
        ASSERT_TRUE(std::sscanf(line.c_str(),
                                " [WARNING]: Logger_LinesFromManyThreadsStayWhole_Test.TestBody(): thread %d line %d",
                                &t, &i) == 2 ||
                    std::sscanf(line.c_str(), " [SYS_WARNING]: thread %d line %d", &t, &i) == 2)
            << line;
        ASSERT_TRUE(line.ends_with(tail)) << line;
        ASSERT_TRUE(t >= 0 && t < threads) << line;
        // next[t] holds the number expected from thread t, so a lost, repeated or swapped line
        // fails here.
        EXPECT_EQ(i, next[t]++);  // one thread's lines keep their order
        ++count;
    }
    // 8 threads with 200 lines each: 1600 lines.
    EXPECT_EQ(count, threads * lines);
}

TEST(LoggerWithoutAFile, EchoesToTheConsoleAlone) {
    VeskTest::Scratch scratch;
    // A plain file takes the name of the log folder, so the folder can be neither listed nor
    // written to.
    scratch.Write("log", "a file where the folder should be");
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(scratch.path().string());
    Console::Instance().SetEcho(false);
    std::vector<std::pair<std::string, LogKind>> seen;
    // Added before the first use of the logger, or the two errors of its start would go unheard.
    Console::Instance().AddListener(Console::Listener::FromLambda(
        [&seen](const std::string& message, const std::string&, LogKind kind) { seen.emplace_back(message, kind); }));
    BaseLogger::SetShowStackState(false);
    BaseLogger::Warning("still heard");
    // Listing the old files fails, then creating the new one; the line still reaches the console.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].first.starts_with("can't get log files (")) << seen[0].first;
    EXPECT_TRUE(seen[1].first.starts_with("can't create the log file ")) << seen[1].first;
    EXPECT_EQ(seen[0].second, LogKind::Error);
    EXPECT_EQ(seen[1].second, LogKind::Error);
    EXPECT_TRUE(seen[2].first.starts_with("[Logger]") && seen[2].first.ends_with(" [WARNING]: still heard"));
    // The blocking file must come through untouched.
    EXPECT_EQ(scratch.Read("log"), "a file where the folder should be");
}
