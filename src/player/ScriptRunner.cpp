#include "player/ScriptRunner.h"

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "core/modules/LuaModule.h"
#include "engine/scene/FrameLoop.h"
#include "engine/script/ScriptMachine.h"

namespace Vesk::Player {

ScriptRunner::~ScriptRunner() {
    if (auto env = _env.lock(); env && _thread >= 0) luaL_unref(env->state(), LUA_REGISTRYINDEX, _thread);
}

void ScriptRunner::Finish(int status, const std::string& error) {
    _finished = true;
    if (!error.empty()) std::cerr << "vesk-player: " << _path << ": " << error << "\n";
    Tessel::FrameLoop::Instance().Quit(status);
}

void ScriptRunner::Step() {
    if (_finished) return;
    if (!_started) {
        if (MMO::LuaModule::startGameReturns() == 0) return;
        _started = true;
        auto env = MMO::LuaModule::CurEnv();
        if (!env) return Finish(1, "the game's scripts did not start, so the file cannot run");
        std::ifstream in(_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) return Finish(1, "cannot be read");
        lua_State* L = env->state();
        lua_State* thread = lua_newthread(L);
        _thread = luaL_ref(L, LUA_REGISTRYINDEX);
        const std::string code = text.str();
        if (luaL_loadbuffer(thread, code.data(), code.size(), ("@" + _path).c_str()) != LUA_OK) {
            const std::string message = lua_tostring(thread, -1);
            lua_settop(thread, 0);
            return Finish(1, message);
        }
        _env = env;
    }
    auto env = _env.lock();
    if (!env) return Finish(1, "the game's Lua environment was torn down while the file ran");
    lua_State* L = env->state();
    lua_rawgeti(L, LUA_REGISTRYINDEX, _thread);
    lua_State* thread = lua_tothread(L, -1);
    lua_pop(L, 1);
    int results = 0;
    const int status = lua_resume(thread, L, 0, &results);
    if (status == LUA_YIELD) {
        lua_pop(thread, results);
        return;
    }
    if (status == LUA_OK) return Finish(0, "");
    const char* message = lua_tostring(thread, -1);
    Finish(1, message ? message : "an error without a message");
}

}  // namespace Vesk::Player
