/*
 * Drives one Lua file as a coroutine, advanced by Step and ended through Finish. Step first waits
 * for the game's start, then loads the file once into a Lua thread anchored in the registry, and
 * resumes that thread on each later call until it returns or fails. The first resume passes in
 * Hands, which sends text through QueueLine to the engine's input parser. The environment is held
 * weakly, so Step locks it again before touching any Lua state.
 */
#include "player/ScriptRunner.h"

#include <lauxlib.h>
#include <lua.h>

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/modules/LuaModule.h"
#include "engine/device/InputScript.h"
#include "engine/scene/FrameLoop.h"
#include "engine/script/ScriptMachine.h"

namespace Vesk::Player {

namespace {

/// Queues the events of one line of timed input given without its time; false with the reason on
/// the Lua stack when the line is no device input.
bool QueueLine(lua_State* L, std::string_view line) {
    std::string refusal;
    // Leading blanks are skipped for the test below, so an indented "message" is refused too.
    const std::size_t first = line.find_first_not_of(" \t");
    if (line.find('\n') != std::string_view::npos)
        refusal = "one line of input at a time";
    else if (first != std::string_view::npos && line.substr(first).starts_with("message"))
        refusal = "an activity message is no device input";
    else
        try {
            // The time 0 is put in front to make a full timed line: "down 0 170 170" becomes "0
            // down 0 170 170", and Feed(0) makes it due at once.
            Tessel::InputScript script("0 " + std::string(line));
            if (script.size() == 1)
                script.Feed(0);
            else
                refusal = "no input in \"" + std::string(line) + "\"";
        } catch (const std::exception& e) {
            refusal = e.what();
        }
    if (refusal.empty()) return true;
    lua_pushstring(L, refusal.c_str());
    return false;
}

/// hands(line), the file's argument. Nothing of C++ may be alive where Lua raises its error.
int Hands(lua_State* L) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    if (!QueueLine(L, std::string_view(text, size))) return lua_error(L);
    return 0;
}

}  // namespace

ScriptRunner::~ScriptRunner() {
    // The registry slot is released only while the environment still exists; _thread is -1 until a
    // slot has been taken.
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
        // Nothing is marked as started here, so the next frame asks again.
        if (MMO::LuaModule::startGameReturns() == 0) return;
        _started = true;
        auto env = MMO::LuaModule::CurEnv();
        if (!env) return Finish(1, "the game's scripts did not start, so the file cannot run");
        std::ifstream in(_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // This catches a file that did not open. An empty file sets the fail bit on the string
        // stream instead, so it passes and runs as an empty chunk.
        if (!in) return Finish(1, "cannot be read");
        lua_State* L = env->state();
        lua_State* thread = lua_newthread(L);
        // The reference pops the thread off the stack and keeps the garbage collector from taking
        // it between frames.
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
    int results = 0, arguments = 0;
    if (!_resumed) {
        _resumed = true;
        // Only the first resume has an argument: it starts the chunk, which sees the function as
        // its "...". Later resumes pass nothing, so coroutine.yield() returns no values.
        lua_pushcfunction(thread, Hands);
        arguments = 1;
    }
    const int status = lua_resume(thread, L, arguments, &results);
    if (status == LUA_YIELD) {
        // Yielded values must leave the coroutine's stack before it is resumed again.
        lua_pop(thread, results);
        return;
    }
    if (status == LUA_OK) return Finish(0, "");
    // Null when the script raised something that is neither a string nor a number, such as a
    // table.
    const char* message = lua_tostring(thread, -1);
    Finish(1, message ? message : "an error without a message");
}

}  // namespace Vesk::Player
