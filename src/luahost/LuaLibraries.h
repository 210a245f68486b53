#pragma once

struct lua_State;

namespace Tessel {
class ScriptMachine;
}

namespace Vesk::VeskEngine::Utils {

// The native Lua libraries that the game's scripts require, as openers that `require` runs.

/// "cjson": JSON, the variant whose functions return nil and a message instead of raising. It reads
/// every number as a float.
int OpenCjsonSafe(lua_State* L);
/// "lpeg": parsing expression grammars.
int OpenLpeg(lua_State* L);
/// "socket.core" (also required as "socket"): TCP and UDP sockets and name lookups.
int OpenSocketCore(lua_State* L);
/// "pbc": protocol buffers over descriptor sets that the scripts register; see LuaProtobuf.h.
int OpenPbc(lua_State* L);

/// Makes "pbc" and "cjson" requirable, as every Lua environment of the game has them.
void AddBuiltinLibraries(Tessel::ScriptMachine& machine);
/// Makes "lpeg" requirable.
void AddLpeg(Tessel::ScriptMachine& machine);
/// Makes "socket.core" and "socket" requirable, both giving the one socket core module.
void AddSocket(Tessel::ScriptMachine& machine);

}  // namespace Vesk::VeskEngine::Utils
