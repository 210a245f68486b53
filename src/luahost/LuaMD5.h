#pragma once

#include <string>

struct lua_State;

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Utils {

/// The MD5 digest of a text's UTF-8 bytes, as 32 lowercase hexadecimal digits. Any thread.
class LuaMD5 {
public:
    static std::string GetMD5(const std::string& key);
};

/// Null tests for what scripts hold: a plain reference test, and the engine's, under which a
/// destroyed engine object counts as null.
class SystemObjectExtention {
public:
    static bool IsNull(lua_State* L);
};
class TesselEngineObjectExtention {
public:
    static bool IsNull(lua_State* L);
};

void DescribeLuaMD5(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Utils
