#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/scene/FrameLoop.h"
#include "serve/StandInServer.h"
#include "support/Scratch.h"

namespace VeskTest {

/// A stand-in server on loopback over a scratch tree.
struct WebTest : ::testing::Test {
    WebTest() : server({.root = scratch.path().string()}) { server.Start(); }

    std::string Url(const std::string& path) const { return server.Url(path); }

    /// Runs frames until `done` holds, for at most `seconds` of real time; false on running out.
    static bool RunFramesUntil(const std::function<bool()>& done, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Tessel::FrameLoop::Instance().RunFrame();
            std::this_thread::yield();
        }
        return true;
    }

    Scratch scratch;
    Vesk::Serve::StandInServer server;
};

/// A body of `size` bytes that is not the same in any two places a few bytes apart.
inline std::string Pattern(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return body;
}

}  // namespace VeskTest
