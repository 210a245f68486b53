/*
 * Gives scripts an MD5 digest and two null tests, and registers all three as plain functions on
 * their described classes.
 */
#include "luahost/LuaMD5.h"

#include "engine/reflect/ClassBuilder.h"
#include "platform/MD5Hash.h"

namespace Vesk::VeskEngine::Utils {

std::string LuaMD5::GetMD5(const std::string& key) {
    return Plugins::Utils::MD5Hash::Get(std::string_view(key));
}

// Both take the first argument as it stands, whatever its type: nothing a script passes is wrong.
bool SystemObjectExtention::IsNull(lua_State* L) {
    return lua_isnoneornil(L, 1);
}

// Nil or a missing argument is null at once. Otherwise the value counts as null only if it has a
// shell whose object pointer is empty; a value without a shell is not null.
bool TesselEngineObjectExtention::IsNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) return true;
    Tessel::ObjectShell* shell = Tessel::Lua::ShellOf(Tessel::Lua::HandleAt(L, 1));
    return shell && !shell->object;
}

void DescribeLuaMD5(Tessel::TypeRegistry& types) {
    types.Class<LuaMD5>("Vesk.VeskEngine.Utils.LuaMD5").Function<&LuaMD5::GetMD5>("GetMD5");
    types.Class<SystemObjectExtention>("Vesk.VeskEngine.Utils.SystemObjectExtention")
        .Function<&SystemObjectExtention::IsNull>("IsNull");
    types.Class<TesselEngineObjectExtention>("Vesk.VeskEngine.Utils.TesselEngineObjectExtention")
        .Function<&TesselEngineObjectExtention::IsNull>("IsNull");
}

}  // namespace Vesk::VeskEngine::Utils
