/*
 * Translates between the scripts' state ids and the animator's state hashes. Init reads the
 * script's table, builds both maps locally and only then writes to the table and replaces the
 * shared maps, so a rejected table leaves earlier lookups intact. Hash2ID and ID2Hash read those
 * maps and return -1 until Init has filled them.
 */
#include "game/flag/StateFlagUtil.h"

#include <string>
#include <utility>
#include <vector>

#include "base/VLogger.h"
#include "engine/animation/AnimatorController.h"
#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"

namespace MMO::SC::Flag {

using Vesk::VeskEngine::Base::VLogger;

Tessel::LuaTable StateFlagUtil::Init(const Tessel::LuaTable& table) {
    lua_State* L = table.ref().Push();
    const int at = lua_gettop(L);
    // The names are collected before the table changes: a table may not gain keys while it is walked.
    std::vector<std::pair<std::string, std::int32_t>> states;
    lua_pushnil(L);
    while (lua_next(L, at) != 0) {
        // Number keys are skipped without lua_tostring, which would convert the key in place and
        // confuse lua_next.
        if (lua_type(L, -2) == LUA_TSTRING) {
            std::string name = lua_tostring(L, -2);
            int exact = 0;
            // Lua's conversion also accepts a float with an integral value, such as 3.0, and a
            // numeric string.
            const lua_Integer id = lua_tointegerx(L, -1, &exact);
            if (!exact || id < INT32_MIN || id > INT32_MAX) {
                // Each exit cuts the stack back to just below the pushed table, so the Lua stack
                // stays balanced when an exception leaves.
                lua_settop(L, at - 1);
                throw Tessel::ArgumentError("the state " + name + " needs an integer id");
            }
            states.emplace_back(std::move(name), static_cast<std::int32_t>(id));
        }
        // Drops the value but keeps the key, from which lua_next continues.
        lua_pop(L, 1);
    }
    std::unordered_map<std::int32_t, std::int32_t> hash2id, id2hash;
    for (const auto& [name, id] : states) {
        const std::int32_t hash = Tessel::AnimatorHash("Base Layer." + name);
        if (!id2hash.emplace(id, hash).second) {
            lua_settop(L, at - 1);
            throw Tessel::ArgumentError("the state id " + std::to_string(id) + " is given to two states");
        }
        hash2id[hash] = id;
    }
    for (const auto& [name, id] : states) {
        const std::int32_t hash = id2hash[id];
        // With Run = 3, both table.Run and table[3] end up holding the hash of "Base Layer.Run".
        lua_pushinteger(L, hash);
        lua_setfield(L, at, name.c_str());
        lua_pushinteger(L, hash);
        lua_rawseti(L, at, id);
        const Tessel::FormatArg args[] = {name, id, hash};
        VLogger::Info("{0} : {1} => {2}", args);
    }
    lua_settop(L, at - 1);
    _hash2id = std::move(hash2id);
    _id2hash = std::move(id2hash);
    return table;
}

std::int32_t StateFlagUtil::Hash2ID(std::int32_t hash) {
    const auto it = _hash2id.find(hash);
    return it == _hash2id.end() ? -1 : it->second;
}

std::int32_t StateFlagUtil::ID2Hash(std::int32_t id) {
    const auto it = _id2hash.find(id);
    return it == _id2hash.end() ? -1 : it->second;
}

void DescribeStateFlagUtil(Tessel::TypeRegistry& types) {
    using U = StateFlagUtil;
    types.Class<U>("MMO.SC.Flag.StateFlagUtil")
        .Function<&U::Init>("Init")
        .Function<&U::Hash2ID>("Hash2ID")
        .Function<&U::ID2Hash>("ID2Hash")
        .StaticField<&U::StandID>("StandID")
        .StaticField<&U::CityStandID>("CityStandID")
        .StaticField<&U::RideID>("RideID");
}

}  // namespace MMO::SC::Flag
