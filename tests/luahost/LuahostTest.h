#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/RegisterBaseTypes.h"
#include "engine/assets/RegisterAssetsTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "engine/web/RegisterWebTypes.h"
#include "luahost/RegisterLuahostTypes.h"
#include "platform/RegisterPlatformTypes.h"
#include "platform/WebTest.h"

/// The platform fixture on the fixed-step clock (scratch as the persistent root, "pkg" in it as the
/// packaged root) with a machine that has this folder's classes.
struct LuahostTest : VeskTest::PlatformFrameTest {
    static void SetUpTestSuite() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterAssetsTypes(types);
        Tessel::RegisterWebTypes(types);
        Tessel::RegisterRenderTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Utils::RegisterLuahostTypes(types);
    }
    /// Runs a chunk; a failing Lua assert fails the test with Lua's message.
    void Run(const std::string& code) {
        try {
            lua.Run(code, "=test");
        } catch (const Tessel::LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    /// The message of the error the chunk raises.
    std::string ErrorOf(const std::string& code) {
        try {
            lua.Run(code, "=test");
        } catch (const Tessel::LuaError& e) {
            return e.what();
        }
        return "no error";
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Tessel::FrameLoop::Instance().RunFrame();
    }
    Tessel::ScriptMachine lua;
};
