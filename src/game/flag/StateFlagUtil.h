#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/reflect/LuaFunction.h"

namespace Tessel {
class TypeRegistry;
}

namespace MMO::SC::Flag {

/// The game's state ids and the animator's state hashes, both ways, built once from a script's
/// table of state names, and the three states that native code must know. Main thread only.
class StateFlagUtil {
public:
    /// For every state name of `table` (name -> id): hashes "Base Layer." + name, records both
    /// directions, replaces the name's entry by the hash and adds id -> hash. Raises, changing
    /// nothing, for a repeated id or a name whose value is not an integer.
    static Tessel::LuaTable Init(const Tessel::LuaTable& table);
    /// The id of a state hash, or -1.
    static std::int32_t Hash2ID(std::int32_t hash);
    /// The hash of a state id, or -1.
    static std::int32_t ID2Hash(std::int32_t id);

    static inline std::int32_t StandID = 0;
    static inline std::int32_t CityStandID = 0;
    static inline std::int32_t RideID = 0;

private:
    static inline std::unordered_map<std::int32_t, std::int32_t> _hash2id;
    static inline std::unordered_map<std::int32_t, std::int32_t> _id2hash;
};

void DescribeStateFlagUtil(Tessel::TypeRegistry& types);

}  // namespace MMO::SC::Flag
