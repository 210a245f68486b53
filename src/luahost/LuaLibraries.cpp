#include "luahost/LuaLibraries.h"

#include <lauxlib.h>

#include "engine/script/ScriptMachine.h"

// The libraries' own openers. They are C, compiled against the same Lua API that the C++ build
// exports unmangled.
extern "C" {
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

namespace Vesk::VeskEngine::Utils {

int OpenCjsonSafe(lua_State* L) {
    return luaopen_cjson_safe(L);
}

int OpenLpeg(lua_State* L) {
    return luaopen_lpeg(L);
}

int OpenSocketCore(lua_State* L) {
    return luaopen_socket_core(L);
}

namespace {

// "socket" is the socket core itself: one module under both names.
int OpenSocket(lua_State* L) {
    luaL_requiref(L, "socket.core", &OpenSocketCore, 0);
    return 1;
}

}  // namespace

void AddBuiltinLibraries(Tessel::ScriptMachine& machine) {
    machine.AddModule("pbc", &OpenPbc);
    machine.AddModule("cjson", &OpenCjsonSafe);
}

void AddLpeg(Tessel::ScriptMachine& machine) {
    machine.AddModule("lpeg", &OpenLpeg);
}

void AddSocket(Tessel::ScriptMachine& machine) {
    machine.AddModule("socket.core", &OpenSocketCore);
    machine.AddModule("socket", &OpenSocket);
}

}  // namespace Vesk::VeskEngine::Utils
