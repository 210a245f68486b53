#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformTest.h"
#include "serve/StandInServer.h"

namespace VeskTest {

/// Runs frames until `done` holds, for at most `seconds` of real time; false on running out.
inline bool RunFramesUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Tessel::FrameLoop::Instance().RunFrame();
        std::this_thread::yield();
    }
    return true;
}

/// Waits in real time, running no frame, until `done` holds, for at most `seconds`; false on running out.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// The platform fixture on the fixed-step clock, with log lines that carry no caller prefix.
struct PlatformFrameTest : PlatformTest {
    PlatformFrameTest() {
        Tessel::Clock::Instance().SetFixedStep(true);
        Vesk::Plugins::Base::BaseLogger::SetShowStackState(false);
    }
};

/// The same with a stand-in server on loopback over "srv" in the scratch directory.
struct PlatformWebTest : PlatformFrameTest {
    PlatformWebTest() : server({.root = (scratch.path() / "srv").string()}) { server.Start(); }

    std::string Url(const std::string& path) const { return server.Url(path); }

    Vesk::Serve::StandInServer server;
};

}  // namespace VeskTest
