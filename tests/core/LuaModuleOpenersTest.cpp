/*
 * Hands the module's library openers to a bare script machine and lets a script require each
 * library by name and use it, so a wrong name or opener shows as a Lua error.
 */
#include <gtest/gtest.h>

#include "core/modules/LuaModule.h"
#include "engine/script/ScriptMachine.h"

// The class-wide openers are what the module hands to the machine; a script requires them by name.
TEST(LuaModuleOpeners, OpenTheLibrariesThatScriptsRequire) {
    Tessel::ScriptMachine lua;
    MMO::LuaModule::RegisterLuaDll(lua);
    lua.AddModule("lpeg", &MMO::LuaModule::LoadLPEG);
    try {
        // The pattern takes the four digits of "2024x" and answers the position after them, 5.
        lua.Run(R"(
            local cjson = require "cjson"
            local value, err = cjson.decode("[1,")
            assert(value == nil and type(err) == "string", "the safe variant answers nil and a message")
            assert(cjson.decode("[2]")[1] == 2)
            local pbc = require "pbc"
            assert(type(pbc) == "table")
            local lpeg = require "lpeg"
            assert(lpeg.match(lpeg.R("09") ^ 1, "2024x") == 5)
        )",
                "=test");
    } catch (const Tessel::LuaError& e) {
        ADD_FAILURE() << e.what();
    }
}
