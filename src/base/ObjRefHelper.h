#pragma once

#include <string>
#include <vector>

#include "engine/reflect/LuaRef.h"

struct lua_State;

namespace Tessel {
class ClassInfo;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Base {

/// Reaches an object's public fields and methods by name, and the class-wide ones of a class named
/// by its full name, through the classes' own descriptions: what is published is public. Names
/// compare exactly. For scripts: values are Lua values. Main thread only.
struct ObjRefHelper {
    /// The names of the public fields and properties of the object's class and its bases.
    static std::vector<std::string> GetFieldInfos(lua_State* L, const Tessel::LuaRef& obj);
    /// Raise ArgumentError when the class has no such public field.
    static Tessel::LuaRef GetFieldValue(lua_State* L, const Tessel::LuaRef& obj, const std::string& name);
    static bool SetFieldValue(lua_State* L, const Tessel::LuaRef& obj, const std::string& name,
                              const Tessel::LuaRef& value);
    /// False and nil when there is no such public field.
    static bool TryGetFieldValue(lua_State* L, const Tessel::LuaRef& obj, const std::string& name,
                                 Tessel::LuaRef& value);
    /// A class-wide field that the named class itself declares; false and nil when there is none.
    static bool TryGetStaticFieldValue(lua_State* L, const std::string& type, const std::string& name,
                                       Tessel::LuaRef& value);
    /// The same for a class given by its script table (`Tessel.Vector3`); false for a value that is
    /// no class.
    static bool TryGetStaticFieldValue(lua_State* L, const Tessel::LuaRef& type, const std::string& name,
                                       Tessel::LuaRef& value);
    /// Calls the public method with the arguments of the list `param`: true and its result, or
    /// false and nil when there is none; ArgumentError when several bear the name. What the method
    /// raises reaches the caller.
    static bool TryInvoke(lua_State* L, const Tessel::LuaRef& obj, const std::string& name, Tessel::LuaRef& value,
                          const Tessel::LuaRef& param);
    /// The first class-wide function of the name that the named class itself declares.
    static bool TryInvokeStatic(lua_State* L, const std::string& type, const std::string& name, Tessel::LuaRef& value,
                                const Tessel::LuaRef& param);
    static bool TryInvokeStatic(lua_State* L, const Tessel::LuaRef& type, const std::string& name,
                                Tessel::LuaRef& value, const Tessel::LuaRef& param);

private:
    static bool StaticField(lua_State* L, const Tessel::ClassInfo* cls, const std::string& name, Tessel::LuaRef& value);
    static bool InvokeStatic(lua_State* L, const Tessel::ClassInfo* cls, const std::string& name, Tessel::LuaRef& value,
                             const Tessel::LuaRef& param);
};

void DescribeObjRefHelper(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
