#pragma once

// What a dot reaches on a published class's values and on its class table: the `__index` and
// `__newindex` functions of their metatables. Reading a name is the commonest thing a script does,
// so a name is found by the address of its text: Lua keeps one copy of each short string, and the
// functions keep the names they know alive, so an address they hold always stands for that text.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"

namespace Tessel::Lua {

/// The names a dot reaches, each kind in its place; a method hides a getter of its name.
struct MemberNames {
    std::map<std::string, std::vector<const MemberInfo*>> methods;  // values only: read as functions
    std::map<std::string, const MemberInfo*> getters, setters;
};

/// Pushes the function that calls one method or chooses among its overloads.
using PushMethod = void (*)(lua_State* L, const std::vector<const MemberInfo*>& candidates);

/// Whose dot the index functions serve: the class's values, or its class table.
enum class Reach : std::uint8_t { Values, ClassTable };

/// Pushes the `__index` function and then the `__newindex` function of `cls` for `names`. Any
/// other name raises "'Class' has no member 'name'"; writing a name that has no setter raises
/// "'Class.name' is read-only". For values, the functions find the members by the class of the
/// value they are asked about (the machine's context remembers each class's), so that a value of
/// an unpublished class that shows as its base is mapped like that base: Publish copies the base's.
void PushIndexFunctions(lua_State* L, const ClassInfo& cls, const MemberNames& names, PushMethod pushMethod,
                        Reach reach);

/// The getter or setter that the running index function was asked for by the name at 2, or null
/// when the running function is not an index function.
const MemberInfo* IndexedMember(lua_State* L);

}  // namespace Tessel::Lua
