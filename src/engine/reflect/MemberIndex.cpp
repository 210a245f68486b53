#include "engine/reflect/MemberIndex.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "engine/reflect/LuaStack.h"

namespace Tessel::Lua {
namespace {

/// The members of one class by name, in a userdata: a header, then an open table of entries. The
/// map's user value is the table of its names, which keeps each name's text where it is.
struct MemberMap {
    struct Entry {
        const char* key = nullptr;  // Lua's copy of the name; null for a free slot
        std::size_t length = 0;
        const MemberInfo* getter = nullptr;
        const MemberInfo* setter = nullptr;
        // The method's function: an upvalue of the index function (from 2), or, in a class of very
        // many methods, -r for the registry's reference r; 0 for none.
        int method = 0;
    };

    static constexpr std::uint32_t Magic = 0x6d656d62u;
    std::uint32_t magic = Magic;
    std::uint32_t shift = 0;  // a slot is the top bits of the hashed address
    std::size_t mask = 0;
    const ClassInfo* cls = nullptr;

    Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
    const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }

    std::size_t Slot(const char* key) const {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9e3779b97f4a7c15u) >> shift);
    }

    /// The entry of the name at 2, whose text is `key`; null when the class has no such member.
    const Entry* Find(lua_State* L, const char* key) const {
        const Entry* table = entries();
        for (std::size_t i = Slot(key);; i = (i + 1) & mask) {
            if (table[i].key == key) [[likely]]
                return &table[i];
            if (!table[i].key) return FindText(key, lua_rawlen(L, 2));
        }
    }
    /// Not by address: a long name, which Lua does not keep one copy of, or no member at all.
    [[gnu::noinline]] const Entry* FindText(const char* key, std::size_t length) const {
        const Entry* table = entries();
        for (std::size_t i = 0; i <= mask; ++i)
            if (table[i].key && table[i].length == length && std::memcmp(table[i].key, key, length) == 0)
                return &table[i];
        return nullptr;
    }

    Entry& Insert(const char* key, std::size_t length) {
        Entry* table = entries();
        std::size_t i = Slot(key);
        while (table[i].key) i = (i + 1) & mask;
        table[i].key = key;
        table[i].length = length;
        return table[i];
    }
};
static_assert(alignof(MemberMap::Entry) <= alignof(MemberMap) && sizeof(MemberMap) % alignof(MemberMap::Entry) == 0);

/// The value at 1 when it is one of the binding's: two questions to Lua.
[[gnu::always_inline]] inline Handle* SelfHandle(lua_State* L) {
    if (lua_rawlen(L, 1) < sizeof(Handle)) return nullptr;
    auto* h = static_cast<Handle*>(lua_touserdata(L, 1));
    return h && h->magic == HandleMagic ? h : nullptr;
}

/// The map of the class of `h`'s value, which is what the index functions of its metatable hold;
/// for anything else (a class table) the running index function's own.
[[gnu::always_inline]] inline const MemberMap& MapFor(lua_State* L, const Handle* h) {
    if (h) [[likely]] {
        const Context& ctx = GetContext(L);
        const std::uint32_t i = h->type->index();
        if (i < ctx.memberMaps.size() && ctx.memberMaps[i]) [[likely]]
            return *static_cast<const MemberMap*>(ctx.memberMaps[i]);
    }
    return *static_cast<const MemberMap*>(lua_touserdata(L, lua_upvalueindex(1)));
}

/// The live object or value of `h` as the class that declares `m`, or null (a destroyed object,
/// another class), which the member's general thunk then reports.
void* SelfFor(Handle* h, const MemberInfo& m) {
    if (h->kind == HandleKind::Engine && !static_cast<ObjectHandle*>(h)->shell->object) return nullptr;
    void* self = PointerOf(h);
    return h->type == m.owner ? self : h->type->Upcast(self, *m.owner);
}

[[noreturn]] void Raise(lua_State* L, const std::string& message) {
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
    std::abort();  // lua_error does not return
}

[[noreturn, gnu::noinline]] int RaiseNoMember(lua_State* L, const MemberMap& map, const char* key) {
    Raise(L, "'" + map.cls->fullName() + "' has no member '" + (key ? key : luaL_typename(L, 2)) + "'");
}

[[noreturn, gnu::noinline]] int RaiseNotWritable(lua_State* L, const MemberMap& map, const char* key,
                                                 const MemberMap::Entry* e) {
    if (e && e->getter) Raise(L, "'" + map.cls->fullName() + "." + key + "' is read-only");
    Raise(L, "'" + map.cls->fullName() + "' has no member '" + (key ? key : "?") + "'");
}

// Upvalues: (1) the map of the class whose metatable holds the function, then its methods'
// functions. Values are mapped by their own class, which is that one but when a script has swapped
// metatables (a debugging tool can): the worst that does is a wrong function or nil.
int Index(lua_State* L) {
    // Converts a number key in place, which only this call sees; no member is named like one.
    const char* key = lua_tolstring(L, 2, nullptr);
    Handle* h = SelfHandle(L);
    const MemberMap& map = MapFor(L, h);
    const MemberMap::Entry* e = key ? map.Find(L, key) : nullptr;
    if (!e) return RaiseNoMember(L, map, key);
    if (e->method > 0) {
        lua_pushvalue(L, lua_upvalueindex(e->method));
        return 1;
    }
    if (e->method < 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, -e->method);
        return 1;
    }
    const MemberInfo* m = e->getter;
    if (!m) return RaiseNoMember(L, map, key);
    // The getter pushes its value on top, which is what is returned.
    if (h && m->getOn)
        if (void* self = SelfFor(h, *m)) [[likely]]
            return m->getOn(L, self);
    return m->get(L);
}

int NewIndex(lua_State* L) {
    const char* key = lua_tolstring(L, 2, nullptr);
    Handle* h = SelfHandle(L);
    const MemberMap& map = MapFor(L, h);
    const MemberMap::Entry* e = key ? map.Find(L, key) : nullptr;
    const MemberInfo* m = e ? e->setter : nullptr;
    if (!m) return RaiseNotWritable(L, map, key, e);
    // The setter reads its value at 3.
    if (h && m->setOn)
        if (void* self = SelfFor(h, *m)) [[likely]]
            return m->setOn(L, self);
    return m->set(L);
}

}  // namespace

void PushIndexFunctions(lua_State* L, const ClassInfo& cls, const MemberNames& names, PushMethod pushMethod,
                        Reach reach) {
    std::set<std::string> all;
    for (const auto& [name, candidates] : names.methods) all.insert(name);
    for (const auto& [name, m] : names.getters) all.insert(name);
    for (const auto& [name, m] : names.setters) all.insert(name);
    std::uint32_t bits = 2;
    while ((std::size_t{1} << bits) < 2 * all.size()) ++bits;  // at most half full
    const std::size_t capacity = std::size_t{1} << bits;

    void* memory = lua_newuserdatauv(L, sizeof(MemberMap) + capacity * sizeof(MemberMap::Entry), 1);
    auto* map = new (memory) MemberMap{};
    map->shift = 64 - bits;
    map->mask = capacity - 1;
    map->cls = &cls;
    for (std::size_t i = 0; i < capacity; ++i) new (&map->entries()[i]) MemberMap::Entry{};

    // A C function has at most 255 upvalues, and the map takes one.
    const bool methodsInUpvalues = names.methods.size() < 255;
    lua_createtable(L, static_cast<int>(all.size()), 0);  // the names, kept alive by the map
    int kept = 0, methods = 0;
    for (const std::string& name : all) {
        const char* key = lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, ++kept);
        MemberMap::Entry& e = map->Insert(key, name.size());
        if (auto it = names.methods.find(name); it != names.methods.end()) {
            ++methods;
            if (methodsInUpvalues) {
                e.method = 1 + methods;
            } else {
                pushMethod(L, it->second);
                e.method = -luaL_ref(L, LUA_REGISTRYINDEX);
            }
        }
        if (auto it = names.getters.find(name); it != names.getters.end()) e.getter = it->second;
        if (auto it = names.setters.find(name); it != names.setters.end()) e.setter = it->second;
    }
    lua_setiuservalue(L, -2, 1);

    if (reach == Reach::Values) {
        // The context's pointer outlives the metatable's functions, which a script may replace
        // (through the debug library): the registry keeps the map for the state's life.
        lua_pushvalue(L, -1);
        luaL_ref(L, LUA_REGISTRYINDEX);
        Context& ctx = GetContext(L);
        if (ctx.memberMaps.size() <= cls.index()) ctx.memberMaps.resize(cls.index() + 1, nullptr);
        ctx.memberMaps[cls.index()] = map;
    }

    lua_pushvalue(L, -1);
    if (methodsInUpvalues) {
        for (const auto& [name, candidates] : names.methods) pushMethod(L, candidates);  // numbered as above
        lua_pushcclosure(L, &Index, 1 + methods);
    } else {
        lua_pushcclosure(L, &Index, 1);
    }
    lua_insert(L, -2);  // stack: __index, map
    lua_pushcclosure(L, &NewIndex, 1);
}

const MemberInfo* IndexedMember(lua_State* L) {
    const int upvalue = lua_upvalueindex(1);
    if (lua_rawlen(L, upvalue) < sizeof(MemberMap) || lua_gettop(L) < 2 || lua_type(L, 2) != LUA_TSTRING)
        return nullptr;
    const auto* own = static_cast<const MemberMap*>(lua_touserdata(L, upvalue));
    if (!own || own->magic != MemberMap::Magic) return nullptr;
    const MemberMap::Entry* e = MapFor(L, SelfHandle(L)).Find(L, lua_tostring(L, 2));
    if (!e) return nullptr;
    return e->getter ? e->getter : e->setter;
}

}  // namespace Tessel::Lua
