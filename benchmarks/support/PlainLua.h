#pragma once

// What a binding written by hand on the plain C API looks like: a userdata holding the native
// pointer or value, a metatable found with luaL_checkudata in every function, members found by
// comparing the key. The benchmarks measure the engine's binding against it.

#include <lauxlib.h>
#include <lua.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace VeskBench {

/// Compiles a chunk into the registry; raises with Lua's message.
inline int LoadChunk(lua_State* L, const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

/// Runs a chunk compiled by LoadChunk; raises with Lua's message.
inline void RunChunk(lua_State* L, int chunk) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw std::runtime_error(message);
    }
}

/// A plain vector of three floats: a constructor `Plain.Vector3(x, y, z)` and fields x, y, z.
struct PlainVector {
    float x, y, z;
};

inline constexpr const char* PlainVectorMeta = "Plain.Vector3";

inline int PlainVectorNew(lua_State* L) {
    auto x = static_cast<float>(luaL_checknumber(L, 1));
    auto y = static_cast<float>(luaL_checknumber(L, 2));
    auto z = static_cast<float>(luaL_checknumber(L, 3));
    auto* v = static_cast<PlainVector*>(lua_newuserdatauv(L, sizeof(PlainVector), 0));
    *v = {x, y, z};
    luaL_setmetatable(L, PlainVectorMeta);
    return 1;
}

inline int PlainVectorIndex(lua_State* L) {
    auto* v = static_cast<PlainVector*>(luaL_checkudata(L, 1, PlainVectorMeta));
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "x") == 0) return lua_pushnumber(L, v->x), 1;
    if (std::strcmp(key, "y") == 0) return lua_pushnumber(L, v->y), 1;
    if (std::strcmp(key, "z") == 0) return lua_pushnumber(L, v->z), 1;
    return luaL_error(L, "no member '%s'", key);
}

/// Pushes the table `Plain` with the vector's constructor, and makes the vector's metatable.
inline void OpenPlainVector(lua_State* L) {
    luaL_newmetatable(L, PlainVectorMeta);
    lua_pushcfunction(L, PlainVectorIndex);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    if (lua_getglobal(L, "Plain") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "Plain");
    }
    lua_pushcfunction(L, PlainVectorNew);
    lua_setfield(L, -2, "Vector3");
    lua_pop(L, 1);
}

/// Pushes a userdata that holds `object`, with the metatable registered as `meta`.
template <class T>
void PushPlainPointer(lua_State* L, T* object, const char* meta) {
    *static_cast<T**>(lua_newuserdatauv(L, sizeof(T*), 0)) = object;
    luaL_setmetatable(L, meta);
}

template <class T>
T* CheckPlainPointer(lua_State* L, int index, const char* meta) {
    return *static_cast<T**>(luaL_checkudata(L, index, meta));
}

}  // namespace VeskBench
