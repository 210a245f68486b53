#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/RegisterBaseTypes.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"

/// A machine with the engine's and this folder's classes; each test case is a process of its own.
struct LuaFixture : ::testing::Test {
    static void SetUpTestSuite() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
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
    Tessel::ScriptMachine lua;
};
