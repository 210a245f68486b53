#include "base/ObjRefHelper.h"

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Base {

using Tessel::ClassInfo;
using Tessel::LuaRef;
using Tessel::MemberInfo;
using Tessel::MemberKind;

namespace {

void Push(lua_State* L, const LuaRef& value) {
    Tessel::Lua::Stack<LuaRef>::Push(L, value);
}

bool IsInstanceField(const MemberInfo& m) {
    return m.published && (m.kind == MemberKind::Field || m.kind == MemberKind::Property);
}
bool IsStaticField(const MemberInfo& m) {
    return m.published && (m.kind == MemberKind::StaticField || m.kind == MemberKind::StaticProperty);
}

const ClassInfo& ClassOf(lua_State* L, const LuaRef& obj, const char* member) {
    if (!obj.valid()) throw Tessel::ArgumentError(std::string("ObjRefHelper.") + member + ": obj is nil");
    Push(L, obj);
    Tessel::Lua::Handle* h = Tessel::Lua::HandleAt(L, -1);
    lua_pop(L, 1);
    if (!h || !h->type) throw Tessel::ArgumentError(std::string("ObjRefHelper.") + member + ": obj is no object");
    return *h->type;
}

const MemberInfo* FieldOf(const ClassInfo& cls, const std::string& name) {
    for (const MemberInfo* m : cls.FindAll(name))
        if (IsInstanceField(*m)) return m;
    return nullptr;
}

/// The first class of that full name, in the order the classes were described.
const ClassInfo* ClassNamed(const std::string& type) {
    for (const auto& cls : Tessel::TypeRegistry::Instance().classes())
        if (cls->fullName() == type) return cls.get();
    return nullptr;
}

/// Pushes the script's table of a class, found by its full name through the globals.
void PushClassTable(lua_State* L, const std::string& fullName) {
    lua_pushglobaltable(L);
    std::size_t begin = 0;
    while (begin <= fullName.size()) {
        std::size_t end = fullName.find('.', begin);
        if (end == std::string::npos) end = fullName.size();
        std::string part = fullName.substr(begin, end - begin);
        if (lua_type(L, -1) != LUA_TTABLE) break;
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        lua_remove(L, -2);
        begin = end + 1;
    }
}

/// The class whose script table `type` is, or null for a value that is no class table.
const ClassInfo* ClassOfTable(lua_State* L, const LuaRef& type, const char* member) {
    if (!type.valid()) throw Tessel::ArgumentError(std::string("ObjRefHelper.") + member + ": type is nil");
    Push(L, type);
    const ClassInfo* found = nullptr;
    if (lua_type(L, -1) == LUA_TTABLE)
        for (const auto& cls : Tessel::TypeRegistry::Instance().classes()) {
            if (!cls->published()) continue;
            PushClassTable(L, cls->fullName());
            const bool same = lua_rawequal(L, -1, -2);
            lua_pop(L, 1);
            if (same) {
                found = cls.get();
                break;
            }
        }
    lua_pop(L, 1);
    return found;
}

/// Runs `body` on the `args` values on top of the stack under protection, so that what the
/// described member raises comes back as an error of ours; leaves `results` values.
void Protected(lua_State* L, lua_CFunction body, int args, int results) {
    lua_pushcfunction(L, body);
    lua_insert(L, -1 - args);
    if (lua_pcall(L, args, results, 0) == LUA_OK) return;
    std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error";
    lua_pop(L, 1);
    throw Tessel::Error(error);
}

/// Reads the member of the value on top of the stack, which it takes off.
LuaRef Read(lua_State* L, const std::string& name) {
    lua_pushlstring(L, name.data(), name.size());
    Protected(
        L, [](lua_State* S) { return lua_gettable(S, 1), 1; }, 2, 1);
    LuaRef value = lua_isnil(L, -1) ? LuaRef() : LuaRef(L, -1);
    lua_pop(L, 1);
    return value;
}

/// Calls the function on the top of the stack with `self` (when valid) and the list's values.
LuaRef Call(lua_State* L, const LuaRef* self, const LuaRef& param) {
    int args = 0;
    if (self) {
        Push(L, *self);
        args = 1;
    }
    if (param.valid()) {
        Push(L, param);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 2 + args);
            throw Tessel::ArgumentError("ObjRefHelper: param must be a list");
        }
        int list = lua_gettop(L);
        lua_Unsigned length = lua_rawlen(L, list);
        if (length > 200) {
            lua_pop(L, 2 + args);
            throw Tessel::ArgumentError("ObjRefHelper: param holds more than 200 arguments");
        }
        auto n = static_cast<int>(length);
        luaL_checkstack(L, n, "too many arguments");
        for (int i = 1; i <= n; ++i) lua_rawgeti(L, list, i);
        lua_remove(L, list);
        args += n;
    }
    if (lua_pcall(L, args, 1, 0) != LUA_OK) {
        std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error";
        lua_pop(L, 1);
        throw Tessel::Error(error);
    }
    LuaRef result = lua_isnil(L, -1) ? LuaRef() : LuaRef(L, -1);
    lua_pop(L, 1);
    return result;
}

}  // namespace

std::vector<std::string> ObjRefHelper::GetFieldInfos(lua_State* L, const LuaRef& obj) {
    std::vector<std::string> names;
    for (const ClassInfo* cls = &ClassOf(L, obj, "GetFieldInfos"); cls; cls = cls->base())
        for (const MemberInfo& m : cls->members())
            if (IsInstanceField(m) && std::find(names.begin(), names.end(), m.name) == names.end())
                names.push_back(m.name);
    return names;
}

bool ObjRefHelper::TryGetFieldValue(lua_State* L, const LuaRef& obj, const std::string& name, LuaRef& value) {
    value = LuaRef();
    if (!FieldOf(ClassOf(L, obj, "TryGetFieldValue"), name)) return false;
    Push(L, obj);
    value = Read(L, name);
    return true;
}

LuaRef ObjRefHelper::GetFieldValue(lua_State* L, const LuaRef& obj, const std::string& name) {
    if (!FieldOf(ClassOf(L, obj, "GetFieldValue"), name))
        throw Tessel::ArgumentError("ObjRefHelper.GetFieldValue: no public field " + name);
    Push(L, obj);
    return Read(L, name);
}

bool ObjRefHelper::SetFieldValue(lua_State* L, const LuaRef& obj, const std::string& name, const LuaRef& value) {
    if (!FieldOf(ClassOf(L, obj, "SetFieldValue"), name))
        throw Tessel::ArgumentError("ObjRefHelper.SetFieldValue: no public field " + name);
    Push(L, obj);
    lua_pushlstring(L, name.data(), name.size());
    Push(L, value);
    Protected(
        L, [](lua_State* S) { return lua_settable(S, 1), 0; }, 3, 0);
    return true;
}

bool ObjRefHelper::TryGetStaticFieldValue(lua_State* L, const std::string& type, const std::string& name,
                                          LuaRef& value) {
    return StaticField(L, ClassNamed(type), name, value);
}

bool ObjRefHelper::TryGetStaticFieldValue(lua_State* L, const LuaRef& type, const std::string& name, LuaRef& value) {
    return StaticField(L, ClassOfTable(L, type, "TryGetStaticFieldValue"), name, value);
}

bool ObjRefHelper::StaticField(lua_State* L, const ClassInfo* cls, const std::string& name, LuaRef& value) {
    value = LuaRef();
    if (!cls) return false;
    for (const MemberInfo& m : cls->members()) {
        if (!IsStaticField(m) || m.name != name) continue;
        PushClassTable(L, cls->fullName());
        value = Read(L, name);
        return true;
    }
    return false;
}

bool ObjRefHelper::TryInvoke(lua_State* L, const LuaRef& obj, const std::string& name, LuaRef& value,
                             const LuaRef& param) {
    value = LuaRef();
    int methods = 0;
    for (const MemberInfo* m : ClassOf(L, obj, "TryInvoke").FindAll(name))
        if (m->published && m->kind == MemberKind::Method) ++methods;
    if (methods == 0) return false;
    if (methods > 1) throw Tessel::ArgumentError("ObjRefHelper.TryInvoke: several public methods are named " + name);
    Push(L, obj);
    Push(L, Read(L, name));
    value = Call(L, &obj, param);
    return true;
}

bool ObjRefHelper::TryInvokeStatic(lua_State* L, const std::string& type, const std::string& name, LuaRef& value,
                                   const LuaRef& param) {
    return InvokeStatic(L, ClassNamed(type), name, value, param);
}

bool ObjRefHelper::TryInvokeStatic(lua_State* L, const LuaRef& type, const std::string& name, LuaRef& value,
                                   const LuaRef& param) {
    return InvokeStatic(L, ClassOfTable(L, type, "TryInvokeStatic"), name, value, param);
}

bool ObjRefHelper::InvokeStatic(lua_State* L, const ClassInfo* cls, const std::string& name, LuaRef& value,
                                const LuaRef& param) {
    value = LuaRef();
    if (!cls) return false;
    for (const MemberInfo& m : cls->members()) {
        if (!m.published || m.kind != MemberKind::Function || m.name != name) continue;
        PushClassTable(L, cls->fullName());
        Push(L, Read(L, name));
        value = Call(L, nullptr, param);
        return true;
    }
    return false;
}

void DescribeObjRefHelper(Tessel::TypeRegistry& types) {
    types.Class<ObjRefHelper>("Vesk.VeskEngine.Base.ObjRefHelper")
        .Function<&ObjRefHelper::GetFieldInfos>("GetFieldInfos")
        .Function<&ObjRefHelper::GetFieldValue>("GetFieldValue")
        .Function<&ObjRefHelper::SetFieldValue>("SetFieldValue")
        .Function<&ObjRefHelper::TryGetFieldValue>("TryGetFieldValue")
        .Function<static_cast<bool (*)(lua_State*, const std::string&, const std::string&, LuaRef&)>(
            &ObjRefHelper::TryGetStaticFieldValue)>("TryGetStaticFieldValue")
        .Function<static_cast<bool (*)(lua_State*, const LuaRef&, const std::string&, LuaRef&)>(
            &ObjRefHelper::TryGetStaticFieldValue)>("TryGetStaticFieldValue")
        .Function<&ObjRefHelper::TryInvoke>("TryInvoke")
        .Function<static_cast<bool (*)(lua_State*, const std::string&, const std::string&, LuaRef&, const LuaRef&)>(
            &ObjRefHelper::TryInvokeStatic)>("TryInvokeStatic")
        .Function<static_cast<bool (*)(lua_State*, const LuaRef&, const std::string&, LuaRef&, const LuaRef&)>(
            &ObjRefHelper::TryInvokeStatic)>("TryInvokeStatic");
}

}  // namespace Vesk::VeskEngine::Base
