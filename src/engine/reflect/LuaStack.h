#pragma once

// How native values cross the Lua stack. Every conversion a member thunk makes goes through
// Lua::Stack<T>; a wrong argument raises ArgumentMismatch, which the thunk turns into a Lua error
// that names the class, the member and the argument.

#include <lauxlib.h>
#include <lua.h>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/LuaRef.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Variant.h"

namespace Tessel {

/// Value classes are copied into the script's value and compared by value. Specialise to true for
/// a value class of another folder.
template <class T>
inline constexpr bool IsValueClass = false;
template <>
inline constexpr bool IsValueClass<Vector2> = true;
template <>
inline constexpr bool IsValueClass<Vector3> = true;
template <>
inline constexpr bool IsValueClass<Vector4> = true;
template <>
inline constexpr bool IsValueClass<Quaternion> = true;
template <>
inline constexpr bool IsValueClass<Color> = true;
template <>
inline constexpr bool IsValueClass<Rect> = true;
template <>
inline constexpr bool IsValueClass<Matrix4x4> = true;
template <>
inline constexpr bool IsValueClass<Bounds> = true;

class LuaFunction;
class LuaTable;

namespace Lua {

/// A wrong argument: its stack index, what was expected there and, where the value at the index
/// does not say it (an item inside a table), what was found instead.
struct ArgumentMismatch : std::exception {
    ArgumentMismatch(int index_, std::string expected_, std::string got_ = {})
        : index(index_), expected(std::move(expected_)), got(std::move(got_)) {}
    const char* what() const noexcept override { return expected.c_str(); }
    int index;
    std::string expected;
    std::string got;
};

enum class HandleKind : std::uint8_t { Engine, Shared, Value };
inline constexpr std::uint32_t HandleMagic = 0x5e55e1u;

/// The native part of every userdata that stands for a described class. A value class's value
/// follows the header directly; objects carry the rest of an ObjectHandle.
struct Handle {
    std::uint32_t magic = HandleMagic;
    HandleKind kind = HandleKind::Value;
    const ClassInfo* type = nullptr;
};
inline constexpr std::size_t ValueOffset = 16;  // values align to at most 16
static_assert(sizeof(Handle) <= ValueOffset);

/// Engine objects and plain objects: where the object is, and what keeps it.
struct ObjectHandle : Handle {
    void* ptr = nullptr;           // the object, as a pointer to `type`
    ObjectShell* shell = nullptr;  // engine objects: the object lives while shell->object is set
    std::shared_ptr<void> keep;    // plain objects: keeps them alive
};

/// The object or value a handle stands for, as a pointer to its `type`.
inline void* PointerOf(Handle* h) {
    return h->kind == HandleKind::Value ? reinterpret_cast<char*>(h) + ValueOffset : static_cast<ObjectHandle*>(h)->ptr;
}
/// The shell of an engine object's handle, else null.
inline ObjectShell* ShellOf(Handle* h) {
    return h && h->kind == HandleKind::Engine ? static_cast<ObjectHandle*>(h)->shell : nullptr;
}

/// What the binding keeps for one machine; it sits in the state's extra space.
struct Context {
    std::shared_ptr<MachineToken> token;
    int cacheRef = LUA_NOREF;                     // weak-valued table: identity of native objects
    std::vector<int> metatables;                  // by ClassInfo::index(); LUA_NOREF where not published
    std::vector<std::shared_ptr<void>> released;  // let go by the collector, freed at the release tick
    std::vector<ObjectShell*> releasedShells;
    int arrayMetatable = LUA_NOREF;
    std::vector<const void*> memberMaps;  // by ClassInfo::index(): what a dot on a value reaches, by name
};

inline Context& GetContext(lua_State* L) {
    return **static_cast<Context**>(lua_getextraspace(L));
}

template <class T>
inline const ClassInfo* classOfCache = nullptr;

/// Finds T in the registry and remembers it; raises when T has not been described.
template <class T>
[[gnu::noinline]] const ClassInfo& FindClassOf() {
    const ClassInfo* found = TypeRegistry::Instance().Find<T>();
    if (!found) throw Error(std::string("the type ") + typeid(T).name() + " is not described");
    classOfCache<T> = found;
    return *found;
}

/// The class of T; raises when T has not been described. A load and a test once T has been found:
/// every thunk asks.
template <class T>
inline const ClassInfo& ClassOf() {
    if (const ClassInfo* cached = classOfCache<T>) [[likely]]
        return *cached;
    return FindClassOf<T>();
}

/// The Lua type name of the value at `index`, or the class of a described userdata.
std::string TypeNameAt(lua_State* L, int index);
/// The handle at `index`, or null when that value stands for no described class.
Handle* HandleAt(lua_State* L, int index);
/// A pointer to the object at `index` as class `want`; raises ArgumentMismatch (also for a
/// destroyed object). With `allowNil`, nil gives null.
void* ObjectAt(lua_State* L, int index, const ClassInfo& want, bool allowNil);
/// Pushes the one Lua value of an engine object (nil for null or destroyed); `asStatic` is its
/// address as `staticClass`, used where its own class is not described.
void PushEngineObject(lua_State* L, Object* object, void* asStatic, const ClassInfo& staticClass);
/// The __gc of every handle: what it kept is let go at the next release tick.
int CollectHandle(lua_State* L);
/// Pushes the one Lua value of a plain object; `mostDerived` is its address as its dynamic type.
void PushSharedObject(lua_State* L, std::shared_ptr<void> keep, void* self, const ClassInfo& cls);
/// Pushes a new value userdata of `cls` and returns the storage to construct the value in. Every
/// constructor and operator of a value makes one, so it is inline and asks Lua for no more than
/// the block and its metatable.
inline void* PushValueStorage(lua_State* L, const ClassInfo& cls) {
    auto* h = new (lua_newuserdatauv(L, ValueOffset + cls.valueSize, 0)) Handle{HandleMagic, HandleKind::Value, &cls};
    const Context& ctx = GetContext(L);
    if (cls.index() < ctx.metatables.size()) [[likely]] {
        if (int mt = ctx.metatables[cls.index()]; mt != LUA_NOREF) [[likely]] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, mt);
            lua_setmetatable(L, -2);
        }
    }
    return reinterpret_cast<char*>(h) + ValueOffset;
}

/// The block of the full userdata at `index` when it holds at least `size` bytes, else null. Two
/// questions to Lua: a light userdata has no length, and anything but a userdata has no block.
inline void* BlockAt(lua_State* L, int index, std::size_t size) {
    void* block = lua_touserdata(L, index);
    return block && lua_rawlen(L, index) >= size ? block : nullptr;
}

/// The value of class T (a value class) at `index`. The value of exactly that class, which is
/// nearly every argument an operator or a setter of a value gets, is found with one tag compare;
/// anything else goes the general way of ObjectAt, which raises ArgumentMismatch.
template <class T>
inline T* ValueAt(lua_State* L, int index) {
    const ClassInfo& want = ClassOf<T>();
    if (auto* h = static_cast<Handle*>(BlockAt(L, index, ValueOffset + sizeof(T)))) [[likely]] {
        if (h->magic == HandleMagic && h->type == &want && h->kind == HandleKind::Value) [[likely]]
            return reinterpret_cast<T*>(reinterpret_cast<char*>(h) + ValueOffset);
    }
    return static_cast<T*>(ObjectAt(L, index, want, false));
}

/// The object or value of class T that a member is called on, at 1. An object of exactly that
/// class, alive, is found with a tag compare; a derived class, a destroyed object or anything else
/// goes the general way of ObjectAt, which raises ArgumentMismatch.
template <class T>
inline T* SelfAt(lua_State* L) {
    const ClassInfo& want = ClassOf<T>();
    if (auto* h = static_cast<Handle*>(BlockAt(L, 1, sizeof(Handle)))) [[likely]] {
        if (h->magic == HandleMagic && h->type == &want) [[likely]] {
            if (h->kind == HandleKind::Value) return reinterpret_cast<T*>(reinterpret_cast<char*>(h) + ValueOffset);
            auto* object = static_cast<ObjectHandle*>(h);
            if (h->kind == HandleKind::Shared || object->shell->object) return static_cast<T*>(object->ptr);
        }
    }
    return static_cast<T*>(ObjectAt(L, 1, want, false));
}

template <class T, class = void>
struct Stack;

/// Raises ArgumentMismatch for a number argument that is not one, or is NaN.
[[noreturn, gnu::cold]] void NotANumber(int index, bool isNaN);

// Flags ---------------------------------------------------------------------------------------------
template <>
struct Stack<bool> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool Get(lua_State* L, int i) {
        if (!Is(L, i)) throw ArgumentMismatch(i, "boolean");
        return lua_toboolean(L, i) != 0;
    }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

// Integers and enumerations: a number with an exact integer value that fits ---------------------------
template <class T>
struct Stack<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    using Int = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    static bool Is(lua_State* L, int i) {
        int exact = 0;
        if (lua_type(L, i) != LUA_TNUMBER) return false;
        lua_Integer v = lua_tointegerx(L, i, &exact);
        return exact && InRange(v);
    }
    static T Get(lua_State* L, int i) {
        int exact = 0;
        lua_Integer v = lua_tointegerx(L, i, &exact);
        if (!exact) {
            if (lua_type(L, i) == LUA_TNUMBER) throw ArgumentMismatch(i, "integer (the number has no integer value)");
            throw ArgumentMismatch(i, "integer");
        }
        if (!InRange(v)) throw ArgumentMismatch(i, "integer in the range of its type");
        return static_cast<T>(v);
    }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(static_cast<Int>(v))); }
    static bool InRange(lua_Integer v) {
        if constexpr (std::is_unsigned_v<Int> && sizeof(Int) >= sizeof(lua_Integer)) {
            return v >= 0;
        } else {
            return std::in_range<Int>(v);
        }
    }
};

// Floating point: any number but NaN ------------------------------------------------------------------
template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER && !std::isnan(lua_tonumber(L, i)); }
    // Like Lua's own functions, a text that reads as a number is taken; overloads (Is) are strict.
    static T Get(lua_State* L, int i) {
        int isNumber = 0;
        lua_Number v = lua_tonumberx(L, i, &isNumber);
        if (!isNumber || std::isnan(v)) [[unlikely]]
            NotANumber(i, isNumber != 0);
        return static_cast<T>(v);
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

// Texts and bytes: Lua strings --------------------------------------------------------------------------
template <>
struct Stack<std::string_view> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string_view Get(lua_State* L, int i) {
        if (!Is(L, i)) throw ArgumentMismatch(i, "string");
        std::size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return {s, n};
    }
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};
template <>
struct Stack<std::string> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string Get(lua_State* L, int i) { return std::string(Stack<std::string_view>::Get(L, i)); }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};
template <>
struct Stack<const char*> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static const char* Get(lua_State* L, int i) { return Stack<std::string_view>::Get(L, i).data(); }
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
};
template <>
struct Stack<Bytes> {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static Bytes Get(lua_State* L, int i) {
        auto v = Stack<std::string_view>::Get(L, i);
        return Bytes(v.begin(), v.end());
    }
    static void Push(lua_State* L, const Bytes& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
};

// None: nil ---------------------------------------------------------------------------------------------
template <class T>
struct Stack<std::optional<T>> {
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Stack<T>::Is(L, i); }
    static std::optional<T> Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return std::nullopt;
        return Stack<T>::Get(L, i);
    }
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Stack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
};

// Lists: sequences from 1 -------------------------------------------------------------------------------
/// Whether the value at `index` is the live view of a native list (a list field as scripts read it).
bool IsListView(lua_State* L, int index);

/// A table, or the live view of another list: `a.points = b.points` copies the items.
template <class T>
    requires(!std::is_same_v<T, std::uint8_t>)
struct Stack<std::vector<T>> {
    static bool Is(lua_State* L, int i) { return lua_istable(L, i) || IsListView(L, i); }
    static std::vector<T> Get(lua_State* L, int i) {
        if (!Is(L, i)) throw ArgumentMismatch(i, "table");
        i = lua_absindex(L, i);
        lua_Integer n = luaL_len(L, i);
        std::vector<T> out;
        out.reserve(static_cast<std::size_t>(std::max<lua_Integer>(0, std::min<lua_Integer>(n, 1 << 20))));
        for (lua_Integer k = 1; k <= n; ++k) {
            lua_geti(L, i, k);
            try {
                out.push_back(Stack<T>::Get(L, -1));
            } catch (const ArgumentMismatch& e) {
                std::string got = (e.got.empty() ? TypeNameAt(L, -1) : e.got) + " at item " + std::to_string(k);
                lua_pop(L, 1);
                throw ArgumentMismatch(i, "table of " + e.expected, std::move(got));
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(std::min<std::size_t>(v.size(), 1 << 24)), 0);
        lua_Integer k = 1;
        for (const auto& item : v) {
            Stack<T>::Push(L, item);
            lua_rawseti(L, -2, k++);
        }
    }
};

// Described classes -------------------------------------------------------------------------------------
/// Class types that cross the stack by their own conversion, never as a described class.
template <class T>
inline constexpr bool IsConvertedClass =
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> || std::is_same_v<T, Bytes> ||
    std::is_same_v<T, LuaFunction> || std::is_same_v<T, LuaTable> || std::is_same_v<T, LuaRef> ||
    std::is_same_v<T, Variant>;
template <class T>
inline constexpr bool IsConvertedClass<std::vector<T>> = true;
template <class T>
inline constexpr bool IsConvertedClass<std::optional<T>> = true;
template <class T>
inline constexpr bool IsConvertedClass<std::shared_ptr<T>> = true;
template <class T>
inline constexpr bool IsConvertedClass<Ref<T>> = true;
template <class Signature>
inline constexpr bool IsConvertedClass<Delegate<Signature>> = true;

template <class T>
concept DescribedClass = std::is_class_v<T> && !IsConvertedClass<T>;

/// Pushes a pointer to an object of class T with its dynamic class where that is described.
template <class T>
void PushPointer(lua_State* L, T* p) {
    if (!p) {
        lua_pushnil(L);
    } else if constexpr (std::is_base_of_v<Object, T>) {
        PushEngineObject(L, p, p, ClassOf<T>());
    } else if constexpr (requires { p->shared_from_this(); }) {
        std::shared_ptr<T> keep = std::static_pointer_cast<T>(p->shared_from_this());
        if constexpr (std::is_polymorphic_v<T>) {
            if (const ClassInfo* dynamic = TypeRegistry::Instance().Find(typeid(*p)))
                return PushSharedObject(L, keep, dynamic_cast<void*>(p), *dynamic);
        }
        PushSharedObject(L, keep, p, ClassOf<T>());
    } else {
        static_assert(std::is_base_of_v<Object, T>, "a plain object reaches scripts as std::shared_ptr");
    }
}

template <DescribedClass T>
    requires(!std::is_base_of_v<Object, T>)
struct Stack<T> {
    static constexpr bool describedClass = true;  // crosses as its class, which must be described
    static bool Is(lua_State* L, int i) {
        Handle* h = HandleAt(L, i);
        return h && h->type->IsA(ClassOf<T>());
    }
    static T& Get(lua_State* L, int i) {
        if constexpr (IsValueClass<T>)
            return *ValueAt<T>(L, i);
        else
            return *static_cast<T*>(ObjectAt(L, i, ClassOf<T>(), false));
    }
    static void Push(lua_State* L, const T& v) {
        const ClassInfo& cls = ClassOf<T>();
        if (IsValueClass<T> || cls.kind() == ClassKind::Value) {
            new (PushValueStorage(L, cls)) T(v);
        } else {
            auto copy = std::make_shared<T>(v);
            PushSharedObject(L, copy, copy.get(), cls);
        }
    }
};

template <class T>
    requires std::is_base_of_v<Object, T>
struct Stack<T*> {
    static bool Is(lua_State* L, int i) {
        if (lua_isnil(L, i)) return true;
        Handle* h = HandleAt(L, i);
        return h && h->type->IsA(ClassOf<T>());
    }
    static T* Get(lua_State* L, int i) { return static_cast<T*>(ObjectAt(L, i, ClassOf<T>(), true)); }
    static void Push(lua_State* L, T* v) { PushPointer(L, v); }
};

template <class T>
struct Stack<Ref<T>> {
    static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
    static Ref<T> Get(lua_State* L, int i) { return Ref<T>(Stack<T*>::Get(L, i)); }
    static void Push(lua_State* L, const Ref<T>& v) { PushPointer(L, v.Get()); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
    static bool Is(lua_State* L, int i) {
        if (lua_isnil(L, i)) return true;
        Handle* h = HandleAt(L, i);
        return h && h->kind == HandleKind::Shared && h->type->IsA(ClassOf<T>());
    }
    static std::shared_ptr<T> Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return nullptr;
        T* p = static_cast<T*>(ObjectAt(L, i, ClassOf<T>(), false));
        Handle* h = HandleAt(L, i);
        if (h->kind != HandleKind::Shared) throw ArgumentMismatch(i, ClassOf<T>().fullName());
        return std::shared_ptr<T>(static_cast<ObjectHandle*>(h)->keep, p);
    }
    static void Push(lua_State* L, const std::shared_ptr<T>& v) {
        if (!v) return lua_pushnil(L);
        if constexpr (std::is_polymorphic_v<T>) {
            if (const ClassInfo* dynamic = TypeRegistry::Instance().Find(typeid(*v)))
                return PushSharedObject(L, v, dynamic_cast<void*>(v.get()), *dynamic);
        }
        PushSharedObject(L, v, v.get(), ClassOf<T>());
    }
};

// Any value, as a template stores it ---------------------------------------------------------------------
template <>
struct Stack<Variant> {
    static bool Is(lua_State*, int) { return true; }
    static Variant Get(lua_State* L, int i);
    static void Push(lua_State* L, const Variant& v);
};

// Script values held natively ------------------------------------------------------------------------------
template <>
struct Stack<LuaRef> {
    static bool Is(lua_State*, int) { return true; }
    static LuaRef Get(lua_State* L, int i) { return lua_isnoneornil(L, i) ? LuaRef() : LuaRef(L, i); }
    static void Push(lua_State* L, const LuaRef& v);
};

/// Pushes every argument; returns how many values that made.
template <class... A>
int PushAll([[maybe_unused]] lua_State* L, const A&... args) {
    (Stack<std::decay_t<A>>::Push(L, args), ...);
    return static_cast<int>(sizeof...(A));
}

}  // namespace Lua
}  // namespace Tessel
