#include "engine/script/ScriptMachine.h"

#include <lualib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <ranges>
#include <set>

#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/MemberIndex.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Random.h"
#include "engine/script/SmallBlockPool.h"

namespace Tessel {

struct MachineState {
    SmallBlockPool memory;  // outlives the state: declared first
    Lua::Context context;
    std::vector<ScriptMachine::Loader> loaders;
    ScriptMachine* machine = nullptr;
};

namespace {

using Lua::Context;

Context*& ExtraSpace(lua_State* L) {
    return *static_cast<Context**>(lua_getextraspace(L));
}

bool IsMetamethod(const std::string& name) {
    return name.size() > 2 && name[0] == '_' && name[1] == '_';
}

// What luaL_newstate sets, for a state made on our allocator: an error outside any protected call
// is reported before Lua aborts, and warnings are off until a script turns them on ("@on").
int Panic(lua_State* L) {
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error object is not a string";
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message);
    std::fflush(stderr);
    return 0;
}

void Warn(void* on, const char* message, int more);
void WarnOff(void* state, const char* message, int more) {
    if (!more && message[0] == '@' && std::strcmp(message, "@on") == 0)
        lua_setwarnf(static_cast<lua_State*>(state), &Warn, state);
}
void Warn(void* state, const char* message, int more) {
    static bool continued = false;
    if (!continued && !more && message[0] == '@') {
        if (std::strcmp(message, "@off") == 0) lua_setwarnf(static_cast<lua_State*>(state), &WarnOff, state);
        return;
    }
    std::fprintf(stderr, "%s%s", continued ? "" : "Lua warning: ", message);
    if (!more) std::fputc('\n', stderr);
    continued = more != 0;
}

[[noreturn]] void Raise(lua_State* L, const std::string& message) {
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
    std::abort();  // lua_error does not return
}

// Overloads: upvalue (1) the first candidate (for messages), (2) a userdata holding an Overloads
// header and then the candidates, ended by a null.
struct Overloads {
    // By the number of values on the stack: the one candidate that takes that many, or null where
    // none or several do. Past the end only candidates that take any number can fit.
    static constexpr int Direct = 16;
    const MemberInfo* byTop[Direct];
};

// Where the number of values leaves no single candidate: the first candidate that fits exactly is
// called, else the first of those that fit best, and none fitting raises. Lua tells 3 from 3.0, and
// so do overloads: a float goes to a floating parameter before an integral one or one of any type,
// an integer to an integral one first, and either still reaches the others where no candidate
// takes its own subtype.
[[gnu::noinline]] int DispatchByMatch(lua_State* L, const Overloads& overloads, int top) {
    const auto* const* candidates = reinterpret_cast<const MemberInfo* const*>(&overloads + 1);
    if (top >= Overloads::Direct) {
        const MemberInfo* fitting = nullptr;
        int fits = 0;
        for (auto* const* m = candidates; *m; ++m) {
            if (top >= (*m)->minTop && top <= (*m)->maxTop) {
                fitting = *m;
                ++fits;
            }
        }
        if (fits == 1) return fitting->call(L);
    }
    const MemberInfo* best = nullptr;
    int bestFit = 0;
    for (auto* const* m = candidates; *m; ++m) {
        const int fit = (*m)->matches(L);
        if (fit == 1) return (*m)->call(L);
        if (fit > 1 && (!best || fit < bestFit)) {
            best = *m;
            bestFit = fit;
        }
    }
    if (best) return best->call(L);
    const MemberInfo* first = candidates[0];
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): a dispatch is made for two candidates or more
    const bool constructor = first->kind == MemberKind::Constructor;
    // The arguments as the script wrote them: not the object of a method called with ':', nor the
    // class table of a constructor. A method called with '.' has no object there, only arguments.
    const Lua::Handle* self = first->kind == MemberKind::Method ? Lua::HandleAt(L, 1) : nullptr;
    const bool skipsFirst = constructor || (self && self->type->IsA(*first->owner));
    std::string given;
    for (int i = skipsFirst ? 2 : 1; i <= lua_gettop(L); ++i)
        given += (given.empty() ? "" : ", ") + Lua::TypeNameAt(L, i);
    const std::string name = first->owner->fullName() + (constructor ? "" : "." + first->name);
    Raise(L, "no overload of '" + name + "' takes (" + given + ")");
}

// When the number of arguments leaves one candidate, it is called at once (a constructor of a
// value, nearly always): the arguments are read once, and a bad one is named by the candidate's
// own checks. This part stays small enough to end in a jump to the candidate.
int Dispatch(lua_State* L) {
    const auto& overloads = *static_cast<const Overloads*>(lua_touserdata(L, lua_upvalueindex(2)));
    const int top = lua_gettop(L);
    if (top < Overloads::Direct) [[likely]]
        if (const MemberInfo* only = overloads.byTop[top]) [[likely]]
            return only->call(L);
    return DispatchByMatch(L, overloads, top);
}

/// Pushes the function that calls one member or chooses among several.
void PushCallable(lua_State* L, const std::vector<const MemberInfo*>& candidates) {
    lua_pushlightuserdata(L, const_cast<MemberInfo*>(candidates[0]));
    if (candidates.size() == 1) {
        lua_pushcclosure(L, candidates[0]->call, 1);
        return;
    }
    void* memory = lua_newuserdatauv(L, sizeof(Overloads) + sizeof(const MemberInfo*) * (candidates.size() + 1), 0);
    auto* overloads = new (memory) Overloads{};
    for (int top = 0; top < Overloads::Direct; ++top) {
        int fits = 0;
        for (const MemberInfo* m : candidates)
            if (top >= m->minTop && top <= m->maxTop && fits++ == 0) overloads->byTop[top] = m;
        if (fits != 1) overloads->byTop[top] = nullptr;
    }
    auto* list = reinterpret_cast<const MemberInfo**>(overloads + 1);
    std::copy(candidates.begin(), candidates.end(), list);
    list[candidates.size()] = nullptr;
    lua_pushcclosure(L, &Dispatch, 2);
}

int DefaultToString(lua_State* L) {
    Lua::Handle* h = Lua::HandleAt(L, 1);
    if (!h) return luaL_tolstring(L, 1, nullptr), 1;
    if (h->kind == Lua::HandleKind::Engine) {
        ObjectShell* shell = Lua::ShellOf(h);
        if (!shell->object) {
            lua_pushfstring(L, "%s (destroyed)", h->type->fullName().c_str());
            return 1;
        }
        lua_pushfstring(L, "%s (%s)", shell->object->name().c_str(), h->type->fullName().c_str());
        return 1;
    }
    lua_pushfstring(L, "%s: %p", h->type->fullName().c_str(), Lua::PointerOf(h));
    return 1;
}

/// The members of a class and its bases by name, the class's own first, each kind in its place.
struct Flattened {
    Lua::MemberNames instance, statics;  // what a dot reaches on values and on the class table
    std::map<std::string, std::vector<const MemberInfo*>> functions, constructors;
};

Flattened Flatten(const ClassInfo& cls) {
    Flattened f;
    std::set<std::string> shadowed;  // a name the derived class defines hides the base's
    for (const ClassInfo* c = &cls; c; c = c->base()) {
        std::set<std::string> here;
        for (const MemberInfo& m : c->members()) {
            if (!m.published || shadowed.count(m.name)) continue;
            here.insert(m.name);
            switch (m.kind) {
                case MemberKind::Method:
                    f.instance.methods[m.name].push_back(&m);
                    break;
                case MemberKind::Function:
                    f.functions[m.name].push_back(&m);
                    break;
                case MemberKind::Constructor:
                    if (c == &cls) f.constructors[m.name].push_back(&m);
                    break;
                case MemberKind::Property:
                case MemberKind::Field:
                    f.instance.getters.emplace(m.name, &m);
                    if (m.set) f.instance.setters.emplace(m.name, &m);
                    break;
                case MemberKind::StaticProperty:
                case MemberKind::StaticField:
                    f.statics.getters.emplace(m.name, &m);
                    if (m.set) f.statics.setters.emplace(m.name, &m);
                    break;
            }
        }
        shadowed.insert(here.begin(), here.end());
    }
    return f;
}

/// Makes the metatable of the class's values and returns its registry reference.
int MakeInstanceMetatable(lua_State* L, const ClassInfo& cls, const Flattened& f) {
    lua_createtable(L, 0, 8);
    Lua::PushIndexFunctions(L, cls, f.instance, &PushCallable, Lua::Reach::Values);
    lua_setfield(L, -3, "__newindex");
    lua_setfield(L, -2, "__index");

    lua_pushcfunction(L, &DefaultToString);
    lua_setfield(L, -2, "__tostring");
    for (const auto& [name, candidates] : f.functions) {
        if (!IsMetamethod(name)) continue;
        PushCallable(L, candidates);
        lua_setfield(L, -2, name.c_str());
    }
    // Values that need no destruction leave the handle alone too (it holds nothing for them).
    if (cls.kind() != ClassKind::Value || cls.destroyValue) {
        lua_pushcfunction(L, &Lua::CollectHandle);
        lua_setfield(L, -2, "__gc");
    }
    lua_pushstring(L, cls.fullName().c_str());
    lua_setfield(L, -2, "__name");
    lua_pushliteral(L, "locked");
    lua_setfield(L, -2, "__metatable");
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

/// Pushes the table at a dotted path of the globals, making the missing ones.
void PushNamespace(lua_State* L, const std::string& path) {
    lua_pushglobaltable(L);
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Raw: a class table that holds a nested class raises on names it does not have.
        lua_pushlstring(L, part.data(), part.size());
        if (lua_rawget(L, -2) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

void PublishClassTable(lua_State* L, const ClassInfo& cls, const Flattened& f) {
    PushNamespace(L, cls.fullName());
    for (const auto& [name, value] : cls.constants) {
        lua_pushinteger(L, value);
        lua_setfield(L, -2, name.c_str());
    }
    for (const auto& [name, candidates] : f.functions) {
        if (IsMetamethod(name)) continue;
        PushCallable(L, candidates);
        lua_setfield(L, -2, name.c_str());
    }
    // Every class table has the metatable, so that a name the class does not have raises, as it
    // does on the class's objects; its functions, constants and nested classes are plain fields.
    lua_createtable(L, 0, 4);
    Lua::PushIndexFunctions(L, cls, f.statics, &PushCallable, Lua::Reach::ClassTable);
    lua_setfield(L, -3, "__newindex");
    lua_setfield(L, -2, "__index");
    if (auto it = f.constructors.find("__call"); it != f.constructors.end()) {
        PushCallable(L, it->second);
        lua_setfield(L, -2, "__call");
    }
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

// require: the native loaders, newest first, are asked before Lua's own searchers.
int NativeSearcher(lua_State* L) {
    std::string module = luaL_checkstring(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "tessel.machine");
    auto* state = static_cast<MachineState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    std::string error;
    try {
        for (const auto& loader : std::views::reverse(state->loaders)) {
            std::string chunkName = "@" + module;
            std::optional<Bytes> source = loader(module, chunkName);
            if (!source) continue;
            if (luaL_loadbufferx(L, reinterpret_cast<const char*>(source->data()), source->size(), chunkName.c_str(),
                                 "t") != LUA_OK)
                return lua_error(L);
            lua_pushstring(L, chunkName.c_str());
            return 2;
        }
        lua_pushfstring(L, "\n\tno module '%s' in the native loaders", module.c_str());
        return 1;
    } catch (const std::exception& e) {
        error = e.what();
    }
    lua_pushlstring(L, error.data(), error.size());
    return lua_error(L);
}

}  // namespace

ScriptMachine::ScriptMachine(const TypeRegistry& registry) : _state(std::make_unique<MachineState>()) {
    _L = lua_newstate(&SmallBlockPool::Allocate, &_state->memory);
    if (!_L) throw Error("the script machine could not be created");
    lua_atpanic(_L, &Panic);
    lua_setwarnf(_L, &WarnOff, _L);
    _state->machine = this;
    _state->context.token = std::make_shared<MachineToken>(MachineToken{_L});
    ExtraSpace(_L) = &_state->context;
    luaL_openlibs(_L);
    // Nearly all a script makes is a value that dies young (a vector, a colour, a short string): the
    // generational collector visits only the young in most cycles, where the incremental one would
    // mark every class table, metatable and module again for each.
    lua_gc(_L, LUA_GCGEN, 0, 0);
    if (Clock::Instance().fixedStep()) {
        // A run on the fixed step repeats: scripts' random numbers start from the engine's seed.
        lua_getglobal(_L, "math");
        lua_getfield(_L, -1, "randomseed");
        lua_pushinteger(_L, Random::FixedSeed);
        lua_call(_L, 1, 0);
        lua_pop(_L, 1);
    }

    lua_pushlightuserdata(_L, _state.get());
    lua_setfield(_L, LUA_REGISTRYINDEX, "tessel.machine");

    lua_newtable(_L);  // the identity cache, weak in its values
    lua_createtable(_L, 0, 1);
    lua_pushliteral(_L, "v");
    lua_setfield(_L, -2, "__mode");
    lua_setmetatable(_L, -2);
    _state->context.cacheRef = luaL_ref(_L, LUA_REGISTRYINDEX);

    // The native searcher goes in right after the preload searcher.
    lua_getglobal(_L, "package");
    lua_getfield(_L, -1, "searchers");
    for (lua_Integer i = static_cast<lua_Integer>(luaL_len(_L, -1)); i >= 2; --i) {
        lua_rawgeti(_L, -1, i);
        lua_rawseti(_L, -2, i + 1);
    }
    lua_pushcfunction(_L, &NativeSearcher);
    lua_rawseti(_L, -2, 2);
    lua_pop(_L, 1);
    // Modules come from the native loaders only: Lua's file searchers would otherwise run any
    // script or shared library that happens to lie in the working directory or the system's paths.
    lua_pushliteral(_L, "");
    lua_setfield(_L, -2, "path");
    lua_pushliteral(_L, "");
    lua_setfield(_L, -2, "cpath");
    lua_pop(_L, 1);

    Publish(registry);
}

ScriptMachine::~ScriptMachine() {
    lua_close(_L);
    _state->context.token->state = nullptr;
    ReleaseTick();
}

ScriptMachine& ScriptMachine::Of(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "tessel.machine");
    auto* state = static_cast<MachineState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!state) throw Error("the state belongs to no script machine");
    return *state->machine;
}

void ScriptMachine::Publish(const TypeRegistry& registry) {
    auto& metatables = _state->context.metatables;
    auto& memberMaps = _state->context.memberMaps;
    metatables.assign(registry.classes().size(), LUA_NOREF);
    memberMaps.assign(registry.classes().size(), nullptr);
    for (const auto& cls : registry.classes()) {
        if (!cls->published()) {
            // An unpublished class shows as its nearest published base.
            for (const ClassInfo* base = cls->base(); base; base = base->base())
                if (base->published()) {
                    metatables[cls->index()] = metatables[base->index()];
                    memberMaps[cls->index()] = memberMaps[base->index()];
                    break;
                }
            continue;
        }
        Flattened f = Flatten(*cls);
        metatables[cls->index()] = MakeInstanceMetatable(_L, *cls, f);
        PublishClassTable(_L, *cls, f);
    }
}

void ScriptMachine::AddLoader(Loader loader) {
    _state->loaders.push_back(std::move(loader));
}

void ScriptMachine::AddModule(const std::string& name, int (*opener)(lua_State*)) {
    luaL_getsubtable(_L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(_L, opener);
    lua_setfield(_L, -2, name.c_str());
    lua_pop(_L, 1);
}

LuaTable ScriptMachine::Globals() const {
    lua_pushglobaltable(_L);
    LuaTable globals{LuaRef(_L, -1)};
    lua_pop(_L, 1);
    return globals;
}

LuaFunction ScriptMachine::Load(std::string_view code, const std::string& chunkName) const {
    if (luaL_loadbufferx(_L, code.data(), code.size(), chunkName.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(_L, -1);
        lua_pop(_L, 1);
        throw LuaError(message);
    }
    LuaFunction f{LuaRef(_L, -1)};
    lua_pop(_L, 1);
    return f;
}

void ScriptMachine::Run(std::string_view code, const std::string& chunkName) const {
    Load(code, chunkName).Call();
}

void ScriptMachine::ReleaseTick() {
    Context& ctx = _state->context;
    auto shells = std::move(ctx.releasedShells);
    ctx.releasedShells.clear();
    for (ObjectShell* shell : shells)
        if (--shell->refs == 0) Detail::ReleaseShell(shell);
    auto released = std::move(ctx.released);
    ctx.released.clear();
    released.clear();
    // No collection step here: the collector keeps its own pace. A forced generational step sets
    // the collector's debt to nothing and makes a minor collection of it, while a major one waits
    // for a debt of its own; with a tick far more often than the debt builds up, the old objects
    // would never be collected again and the heap would grow with play.
}

std::size_t ScriptMachine::PendingReleases() const {
    return _state->context.released.size() + _state->context.releasedShells.size();
}

}  // namespace Tessel
