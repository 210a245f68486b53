#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/scene/Console.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "support/Scratch.h"

namespace VeskTest {

/// A scratch directory as the persistent root, "pkg" inside it as the packaged root, a quiet
/// console, and every line the logger lets through, without time stamps.
struct PlatformTest : ::testing::Test {
    PlatformTest() {
        Vesk::Plugins::PlatformPaths::SetPersistentDataPath(scratch.path().string());
        Vesk::Plugins::PlatformPaths::SetStreamingAssetsPath((scratch.path() / "pkg").string());
        Tessel::Console::Instance().SetEcho(false);
        Vesk::Plugins::Base::BaseLogger::RegisterLogMsgCallBack(listener);
    }
    // The logger outlives the test: a listener left behind would write into a freed fixture when
    // the next test of the same process logs.
    ~PlatformTest() override { Vesk::Plugins::Base::BaseLogger::UnRegisterLogMsgCallBack(listener); }

    /// The lines logged since the last call.
    std::vector<std::string> TakeLines() {
        std::lock_guard guard(linesLock);
        return std::exchange(lines, {});
    }

    /// Whether some line logged since the last call contains the text.
    bool Logged(const std::string& text) {
        for (const auto& line : TakeLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    Scratch scratch;
    std::mutex linesLock;
    std::vector<std::string> lines;
    Vesk::Plugins::Base::BaseLogger::LogMsgCallback listener =
        Vesk::Plugins::Base::BaseLogger::LogMsgCallback::FromLambda(
            [this](const std::string& line, Vesk::Plugins::Base::LogLevel) {
                std::lock_guard guard(linesLock);
                lines.push_back(line);
            });
};

}  // namespace VeskTest
