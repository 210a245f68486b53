/*
 * Carries values between C++ and Lua: objects and array fields become userdata, Variants become
 * plain Lua values, and LuaRef holds a Lua value for C++ through a registry slot. Pushing an
 * object first asks an identity cache, so an object that is still cached comes back as the same
 * userdata. Finalizers queue shells and shared pointers on the machine's Context instead of
 * letting go of them during collection. Errors cross in both directions: C++ exceptions become Lua
 * errors that name the member, and a failed ProtectedCall throws LuaError.
 */
#include <cstdlib>
#include <cstring>

#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/LuaFunction.h"
#include "engine/reflect/LuaStack.h"
#include "engine/reflect/MemberIndex.h"

namespace Tessel {
namespace Lua {
namespace {

// Leaves the new userdata on top of the stack. The size is separate from H, so the block may be
// larger than the handle itself.
template <class H>
H* NewHandle(lua_State* L, std::size_t size, const ClassInfo& cls) {
    void* memory = lua_newuserdatauv(L, size, 0);
    // Constructed before the metatable is attached, so no metamethod can meet raw memory.
    auto* h = new (memory) H();
    h->type = &cls;
    Context& ctx = GetContext(L);
    // A class whose index lies past the end of the list counts as having no metatable, and its
    // userdata stays bare.
    int mt = cls.index() < ctx.metatables.size() ? ctx.metatables[cls.index()] : LUA_NOREF;
    if (mt != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, mt);
        lua_setmetatable(L, -2);
    }
    return h;
}

/// Looks the key up in the identity cache; pushes the value and returns true when it is there.
bool FromCache(lua_State* L, const void* key) {
    Context& ctx = GetContext(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ctx.cacheRef);
    if (lua_rawgetp(L, -1, key) != LUA_TNIL) {
        // Drops the cache from under the value, so a hit adds one slot to the stack.
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 1);  // the nil; the cache stays below for Remember
    return false;
}

/// With the cache below the new userdata: stores it and leaves only the userdata.
void Remember(lua_State* L, const void* key) {
    // The stack goes from cache, userdata to cache, userdata, userdata. The store consumes the
    // copy, and the remove then takes out the cache.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, key);
    lua_remove(L, -2);
}

/// The member a failing thunk belongs to: for a getter or setter reached through an index
/// function, the one it was asked for by name, else its closure's first upvalue.
const MemberInfo* MemberOfClosure(lua_State* L) {
    // Asked first because an index function serves many members, so its upvalue could not tell
    // which one failed.
    if (const MemberInfo* m = IndexedMember(L)) return m;
    const int upvalue = lua_upvalueindex(1);
    // A closure from PushNativeCallable has a full userdata in this upvalue, so the type test
    // keeps it from being read as a MemberInfo.
    return lua_type(L, upvalue) == LUA_TLIGHTUSERDATA ? static_cast<const MemberInfo*>(lua_touserdata(L, upvalue))
                                                      : nullptr;
}
std::string MemberName(const MemberInfo* m) {
    if (!m) return "?";
    std::string owner = m->owner ? m->owner->fullName() : "?";
    return m->kind == MemberKind::Constructor ? owner : owner + "." + m->name;
}

// Holds plain pointers only, as ArrayGc runs no destructor on it. The shell is null when the owner
// is not an engine object.
struct ArrayView {
    void* container;
    const ArrayOps* ops;
    ObjectShell* shell;        // an engine owner, whose death empties the view
    const MemberInfo* member;  // the field it shows, for errors
};

// The container must not be touched once an engine owner has died, so the metamethods that use it
// get their view from here.
ArrayView& ViewAt(lua_State* L) {
    auto* view = static_cast<ArrayView*>(lua_touserdata(L, 1));
    if (view->shell && !view->shell->object)
        throw Error("the list belongs to a destroyed " +
                    (view->member && view->member->owner ? view->member->owner->fullName() : std::string("object")));
    return *view;
}

// Turns Lua's 1-based index into a 0-based one. With 3 items a read may use 1..3 and a write 1..4,
// where 4 returns 3, the place just past the last item.
lua_Integer IndexArg(lua_State* L, lua_Integer size, bool forWrite) {
    int exact = 0;
    lua_Integer i = lua_tointegerx(L, 2, &exact);
    if (!exact) throw IndexError("a list is indexed by integers");
    if (i < 1 || i > size + (forWrite ? 1 : 0))
        throw IndexError("index " + std::to_string(i) + " is out of range 1.." + std::to_string(size));
    return i - 1;
}

/// Runs what a list view does; an error names the field the view shows.
template <class Body>
int Protect(lua_State* L, Body&& body) {
    std::string error;
    // Read before the body runs, so the handlers can name the field even when ViewAt itself
    // throws.
    const MemberInfo* member = static_cast<ArrayView*>(lua_touserdata(L, 1))->member;
    try {
        return body();
    } catch (const ArgumentMismatch& e) {
        // Only an item assigned to the view is converted: the value at 3.
        const std::string at = lua_isinteger(L, 2) ? std::to_string(lua_tointeger(L, 2)) : "?";
        error = "bad value for '" + MemberName(member) + "[" + at + "]' (" + e.expected + " expected, got " +
                (e.got.empty() ? TypeNameAt(L, 3) : e.got) + ")";
    } catch (const std::exception& e) {
        error = MemberName(member) + ": " + e.what();
    }
    lua_pushlstring(L, error.data(), error.size());
    return lua_error(L);
}

int ArrayIndex(lua_State* L) {
    return Protect(L, [L] {
        ArrayView& v = ViewAt(L);
        lua_Integer size = v.ops->size(v.container);
        // Tested by type because lua_tointegerx would also accept the string "2". A number that
        // names no item, such as 0 or 1.5, gives nil below.
        if (lua_type(L, 2) != LUA_TNUMBER) throw IndexError("a list is indexed by integers");
        int exact = 0;
        lua_Integer i = lua_tointegerx(L, 2, &exact);
        if (!exact || i < 1 || i > size) {  // like a sequence: nothing past the end
            lua_pushnil(L);
            return 1;
        }
        v.ops->push(L, v.container, i - 1);
        return 1;
    });
}
int ArrayNewIndex(lua_State* L) {
    return Protect(L, [L] {
        ArrayView& v = ViewAt(L);
        lua_Integer i = IndexArg(L, v.ops->size(v.container), true);
        v.ops->assign(L, v.container, i);
        return 0;
    });
}
int ArrayLength(lua_State* L) {
    return Protect(L, [L] {
        ArrayView& v = ViewAt(L);
        lua_pushinteger(L, v.ops->size(v.container));
        return 1;
    });
}
// Hands back the reference that PushArrayView took on the shell, by queueing it.
int ArrayGc(lua_State* L) {
    auto* view = static_cast<ArrayView*>(lua_touserdata(L, 1));
    if (view->shell) GetContext(L).releasedShells.push_back(view->shell);
    return 0;
}

int NativeCallableGc(lua_State* L) {
    auto* keep = static_cast<std::shared_ptr<void>*>(lua_touserdata(L, 1));
    // Moving the pointer into the queue means the last owner is not destroyed inside the
    // collector. The destructor call below then ends an empty shared_ptr.
    GetContext(L).released.push_back(std::move(*keep));
    keep->~shared_ptr();
    return 0;
}

}  // namespace

std::string TypeNameAt(lua_State* L, int index) {
    if (Handle* h = HandleAt(L, index)) {
        if (ObjectShell* shell = ShellOf(h); shell && !shell->object) return "a destroyed " + h->type->fullName();
        return h->type->fullName();
    }
    return luaL_typename(L, index);
}

// The size is checked before the magic is read. CollectHandle zeroes the magic, so a finalized
// handle is no longer recognised.
Handle* HandleAt(lua_State* L, int index) {
    auto* h = static_cast<Handle*>(BlockAt(L, index, sizeof(Handle)));
    return h && h->magic == HandleMagic ? h : nullptr;
}

void NotANumber(int index, bool isNaN) {
    throw ArgumentMismatch(index, isNaN ? "number (got NaN)" : "number");
}

// Gives the address of the object as seen by the wanted class. A destroyed object is a mismatch
// even when nil is allowed.
void* ObjectAt(lua_State* L, int index, const ClassInfo& want, bool allowNil) {
    Handle* h = HandleAt(L, index);  // first: an object is the common case
    if (!h) {
        if (allowNil && lua_isnoneornil(L, index)) return nullptr;
        throw ArgumentMismatch(index, want.fullName());
    }
    if (ObjectShell* shell = ShellOf(h); shell && !shell->object) throw ArgumentMismatch(index, want.fullName());
    void* self = PointerOf(h);
    if (h->type == &want) return self;
    // The stored pointer is valid for the handle's own class, so a base may need another address.
    // Null means that the wanted class is not a base.
    void* p = h->type->Upcast(self, want);
    if (!p) throw ArgumentMismatch(index, want.fullName());
    return p;
}

void PushEngineObject(lua_State* L, Object* object, void* asStatic, const ClassInfo& staticClass) {
    if (!object || !Object::IsAlive(object)) return lua_pushnil(L);
    ObjectShell* shell = object->shell();
    // A hit returns the userdata as it was first made, whatever static class is asked for now.
    if (FromCache(L, shell)) return;
    const ClassInfo& dynamic = object->GetClass();
    // GetClass may describe a base of the real C++ type. The test matters for the pointer chosen
    // below.
    bool exact = dynamic.type() == std::type_index(typeid(*object));
    const ClassInfo& cls = exact && dynamic.IsA(staticClass) ? dynamic : staticClass;
    auto* h = NewHandle<ObjectHandle>(L, sizeof(ObjectHandle), cls);
    h->kind = HandleKind::Engine;
    // dynamic_cast to void* gives the address of the most derived object, which fits the dynamic
    // class only because it was found exact. With several bases, asStatic can be a different
    // address.
    h->ptr = &cls == &staticClass ? asStatic : dynamic_cast<void*>(object);
    h->shell = shell;
    // Given back through releasedShells when CollectHandle runs.
    ++shell->refs;
    Remember(L, shell);
}

void PushSharedObject(lua_State* L, std::shared_ptr<void> keep, void* self, const ClassInfo& cls) {
    // The key is the object's address. On a hit the passed owner is simply dropped, as the cached
    // handle has its own.
    if (FromCache(L, self)) return;
    auto* h = NewHandle<ObjectHandle>(L, sizeof(ObjectHandle), cls);
    h->kind = HandleKind::Shared;
    h->ptr = self;
    h->keep = std::move(keep);
    Remember(L, self);
}

int CollectHandle(lua_State* L) {
    Handle* h = HandleAt(L, 1);
    if (!h) return 0;
    Context& ctx = GetContext(L);
    if (h->kind == HandleKind::Value) {
        // A value lives inside the userdata block, so it is destroyed in place; Lua frees the
        // memory but runs no destructor.
        if (h->type->destroyValue) h->type->destroyValue(PointerOf(h));
    } else {
        auto* object = static_cast<ObjectHandle*>(h);
        if (object->shell) ctx.releasedShells.push_back(object->shell);
        if (object->keep) ctx.released.push_back(std::move(object->keep));
        object->~ObjectHandle();
    }
    // A later call on the same userdata finds no handle and does nothing, so nothing is released
    // twice.
    h->magic = 0;
    return 0;
}

void PushArrayView(lua_State* L, int ownerAt, void* container, const ArrayOps& ops) {
    // Made absolute before the userdata is pushed, since afterwards -1 would mean the view itself.
    // Zero stands for no owner.
    ownerAt = ownerAt ? lua_absindex(L, ownerAt) : 0;
    const MemberInfo* member = MemberOfClosure(L);
    auto* view = static_cast<ArrayView*>(lua_newuserdatauv(L, sizeof(ArrayView), 1));
    *view = ArrayView{container, &ops, nullptr, member};
    if (ownerAt) {
        if (ObjectShell* shell = ShellOf(HandleAt(L, ownerAt))) {
            view->shell = shell;
            ++shell->refs;
        }
        lua_pushvalue(L, ownerAt);
        lua_setiuservalue(L, -2, 1);  // the owner's value lives as long as the view
    }
    Context& ctx = GetContext(L);
    // The metatable is built with the first view of a machine and shared by the later ones through
    // its registry slot.
    if (ctx.arrayMetatable == LUA_NOREF) {
        lua_createtable(L, 0, 5);
        lua_pushcfunction(L, &ArrayIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &ArrayNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pushcfunction(L, &ArrayLength);
        lua_setfield(L, -2, "__len");
        lua_pushcfunction(L, &ArrayGc);
        lua_setfield(L, -2, "__gc");
        lua_pushliteral(L, "Tessel.ListView");
        lua_setfield(L, -2, "__name");
        ctx.arrayMetatable = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, ctx.arrayMetatable);
    lua_setmetatable(L, -2);
}

// Recognises a view by the identity of its metatable.
bool IsListView(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    const int mt = GetContext(L).arrayMetatable;
    bool view = mt != LUA_NOREF && lua_rawgeti(L, LUA_REGISTRYINDEX, mt) == LUA_TTABLE && lua_rawequal(L, -1, -2);
    // Two tables are on the stack if the shared metatable exists, otherwise only the userdata's
    // own.
    lua_pop(L, mt != LUA_NOREF ? 2 : 1);
    return view;
}

// The shared_ptr sits in a userdata that is the closure's first upvalue, so it lives as long as
// the Lua function does.
void PushNativeCallable(lua_State* L, std::shared_ptr<void> keep, lua_CFunction call) {
    auto* slot = static_cast<std::shared_ptr<void>*>(lua_newuserdatauv(L, sizeof(std::shared_ptr<void>), 0));
    new (slot) std::shared_ptr<void>(std::move(keep));
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &NativeCallableGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, call, 1);
}

namespace {
[[noreturn]] void RaiseText(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    lua_error(L);
    std::abort();  // lua_error does not return
}

std::string ArgumentErrorText(lua_State* L, const ArgumentMismatch& e, int selfAt) {
    const MemberInfo* m = MemberOfClosure(L);
    std::string name = MemberName(m);
    // A name given by the thrower wins. An index above the stack top means the argument was left
    // out, which differs from passing nil.
    std::string got = !e.got.empty() ? e.got : lua_gettop(L) < e.index ? "no value" : TypeNameAt(L, e.index);
    if (selfAt && e.index == selfAt) {
        // A destroyed object was called rightly: the hint would send the script looking for a wrong dot.
        const bool destroyed = ShellOf(HandleAt(L, e.index)) && !ShellOf(HandleAt(L, e.index))->object;
        return "bad self to '" + name + "' (" + e.expected + " expected, got " + got +
               (destroyed ? ")" : "; call it with ':')");
    }
    // Leaves the first stack slot out of the count: in obj:Move("a") the string is at index 2 but
    // is reported as argument #1.
    bool skipsFirst = selfAt || (m && m->kind == MemberKind::Constructor) ||
                      (m && (m->kind == MemberKind::Property || m->kind == MemberKind::Field ||
                             m->kind == MemberKind::StaticProperty || m->kind == MemberKind::StaticField));
    if (m && (m->kind == MemberKind::Property || m->kind == MemberKind::Field ||
              m->kind == MemberKind::StaticProperty || m->kind == MemberKind::StaticField))
        return "bad value for '" + name + "' (" + e.expected + " expected, got " + got + ")";
    int number = e.index - (skipsFirst ? 1 : 0);
    return "bad argument #" + std::to_string(number) + " to '" + name + "' (" + e.expected + " expected, got " + got +
           ")";
}

}  // namespace

// Called from inside the handler that caught the error: the text is made there, and Lua's error
// then unwinds out of it.
void RaiseArgumentError(lua_State* L, const ArgumentMismatch& e, int selfAt) {
    RaiseText(L, ArgumentErrorText(L, e, selfAt));
}

void RaiseMemberError(lua_State* L, const char* what) {
    RaiseText(L, MemberName(MemberOfClosure(L)) + ": " + what);
}

Variant Stack<Variant>::Get(lua_State* L, int i) {
    switch (lua_type(L, i)) {
        case LUA_TNIL:
        case LUA_TNONE:
            return {};
        case LUA_TBOOLEAN:
            return Variant(lua_toboolean(L, i) != 0);
        case LUA_TNUMBER:
            // Keeps Lua's two number subtypes apart: 3 becomes an Int and 3.0 a Float.
            if (lua_isinteger(L, i)) return Variant(static_cast<std::int64_t>(lua_tointeger(L, i)));
            return Variant(static_cast<double>(lua_tonumber(L, i)));
        case LUA_TSTRING:
            return Variant(std::string(Stack<std::string_view>::Get(L, i)));
        default:
            throw ArgumentMismatch(i, "nil, boolean, number or string");
    }
}

void Stack<Variant>::Push(lua_State* L, const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Null:
            return lua_pushnil(L);
        case Variant::Type::Bool:
            return lua_pushboolean(L, v.AsBool());
        case Variant::Type::Int:
            return lua_pushinteger(L, v.AsInt());
        case Variant::Type::Float:
            return lua_pushnumber(L, v.AsFloat());
        case Variant::Type::String:
            return Stack<std::string>::Push(L, v.AsString());
        case Variant::Type::Array: {
            lua_createtable(L, static_cast<int>(v.AsArray().size()), 0);
            lua_Integer k = 1;
            for (const auto& item : v.AsArray()) {
                Push(L, item);
                // k also advances over a null item, so [1, null, 3] keeps 3 at index 3 and leaves
                // a hole at 2.
                lua_rawseti(L, -2, k++);
            }
            return;
        }
        case Variant::Type::Object: {
            lua_createtable(L, 0, static_cast<int>(v.AsObject().size()));
            for (const auto& [key, item] : v.AsObject()) {
                Push(L, item);
                lua_setfield(L, -2, key.c_str());
            }
            return;
        }
    }
}

void Stack<LuaRef>::Push(lua_State* L, const LuaRef& v) {
    if (!v) return lua_pushnil(L);
    lua_State* owner = v.Push();
    // The value arrives on the machine's main state. When a coroutine is running, it has to be
    // moved to that stack.
    if (owner != L) lua_xmove(owner, L, 1);
}

}  // namespace Lua

// LuaRef ---------------------------------------------------------------------------------------------------

LuaRef::LuaRef(lua_State* L, int index) {
    // luaL_ref pops what it stores, so a copy is pushed and the caller's value stays in place. A
    // nil gets LUA_REFNIL, which valid() treats as empty.
    lua_pushvalue(L, index);
    _machine = Lua::GetContext(L).token;
    // Refs live in the main state's registry, which every thread of the machine shares.
    _ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Takes a registry slot of its own, since each LuaRef frees its slot in the destructor.
LuaRef::LuaRef(const LuaRef& other) : _machine(other._machine) {
    if (other.valid()) {
        lua_State* L = other.Push();
        _ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

// The source is left with LUA_NOREF and so frees nothing later.
LuaRef::LuaRef(LuaRef&& other) noexcept
    : _machine(std::move(other._machine)), _ref(std::exchange(other._ref, LUA_NOREF)) {}

// The parameter is already a copy or a moved value. After the swap it carries the old slot and
// releases it on return, which also makes self-assignment work.
LuaRef& LuaRef::operator=(LuaRef other) noexcept {
    std::swap(_machine, other._machine);
    std::swap(_ref, other._ref);
    return *this;
}

LuaRef::~LuaRef() {
    // Once the machine is closed its state is null, and there is no registry left to give the slot
    // back to.
    if (valid()) luaL_unref(_machine->state, LUA_REGISTRYINDEX, _ref);
}

bool LuaRef::valid() const {
    return _machine && _machine->state && _ref != LUA_NOREF && _ref != LUA_REFNIL;
}

// Leaves the value on the returned state's stack, and the caller has to pop it.
lua_State* LuaRef::Push() const {
    if (!_machine || !_machine->state) throw LuaError("the script machine of this value has been closed");
    lua_State* L = _machine->state;
    lua_rawgeti(L, LUA_REGISTRYINDEX, _ref);
    return L;
}

bool LuaRef::operator==(const LuaRef& other) const {
    // Two empty references are equal; an empty one never equals a filled one.
    if (!valid() || !other.valid()) return !valid() && !other.valid();
    if (_machine != other._machine) return false;
    if (_ref == other._ref) return true;
    // Different slots can hold the same Lua value, so the values themselves are compared, without
    // metamethods.
    lua_State* L = Push();
    other.Push();
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

namespace {
int Traceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (!message) {
        // An error object that can describe itself is reported in its own words, without a
        // traceback.
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
        message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, message, 1);
    return 1;
}
}  // namespace

void ProtectedCall(lua_State* L, int args, int results) {
    // With 2 arguments and a top of 5 the function is at 3. The handler is inserted there and
    // moves the function to 4, so from then on this index names the handler.
    int function = lua_gettop(L) - args;
    lua_pushcfunction(L, &Traceback);
    lua_insert(L, function);
    int status = lua_pcall(L, args, results, function);
    // Done before the status check, so the handler is gone on success and failure alike, and the
    // results or the message move down one slot.
    lua_remove(L, function);
    if (status != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error without a message)";
        lua_pop(L, 1);
        throw LuaError(message);
    }
}

LuaFunction LuaTable::GetFunction(std::string_view key) const {
    lua_State* L = _ref.Push();
    lua_pushlstring(L, key.data(), key.size());
    // A raw read runs no __index. A missing key or a value of another type gives an empty
    // LuaFunction.
    lua_rawget(L, -2);
    LuaFunction f = lua_isfunction(L, -1) ? LuaFunction(LuaRef(L, -1)) : LuaFunction();
    lua_pop(L, 2);
    return f;
}

LuaTable LuaTable::GetTable(std::string_view key) const {
    lua_State* L = _ref.Push();
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    LuaTable t = lua_istable(L, -1) ? LuaTable(LuaRef(L, -1)) : LuaTable();
    lua_pop(L, 2);
    return t;
}

namespace Detail {
// Accepts a list of exactly as many numbers as there are names, or named members, where extra ones
// are ignored. If "z" is missing from a Vector3, x and y are already written when it throws.
void ReadFloats(const Variant& v, std::initializer_list<const char*> names, float* out) {
    std::size_t i = 0;
    if (v.type() == Variant::Type::Array) {
        const auto& items = v.AsArray();
        if (items.size() != names.size())
            throw ArgumentError("expected " + std::to_string(names.size()) + " numbers, got " + v.Describe());
        for (const auto& item : items) out[i++] = static_cast<float>(item.AsFloat());
        return;
    }
    for (const char* name : names) {
        const Variant* member = v.Find(name);
        if (!member) throw ArgumentError(std::string("expected a member ") + name + " in " + v.Describe());
        out[i++] = static_cast<float>(member->AsFloat());
    }
}
}  // namespace Detail

}  // namespace Tessel
