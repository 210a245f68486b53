// A script's calls into native code, through the engine's binding and through the same binding
// written by hand on the plain C API, in one machine.

#include <memory>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "support/Figures.h"
#include "support/PlainLua.h"

using namespace Tessel;
using namespace VeskBench;

namespace {

// Times a thousand-step script loop through two bindings of the same class, one described to the
// type registry and one written by hand on the C API. main describes the types, then hands over
// pairs of bodies that differ only in the global their script names. The bodies share one Lua
// state, built on first use, in which "counter" and "plain" are separate objects, so neither
// side's totals touch the other's.
class Counter : public std::enable_shared_from_this<Counter> {
public:
    int Add(int n) { return _total += n; }
    int value() const { return _value; }
    void set_value(int v) { _value = v; }

private:
    int _total = 0, _value = 0;
};

// Registry key of the hand-written metatable. The same key must be used where the metatable is
// made, where the pointer is pushed and where argument 1 is checked.
constexpr const char* CounterMeta = "Plain.Counter";

int PlainAdd(lua_State* L) {
    Counter* c = CheckPlainPointer<Counter>(L, 1, CounterMeta);
    lua_pushinteger(L, c->Add(static_cast<int>(luaL_checkinteger(L, 2))));
    return 1;
}

// Methods by the __index table in the upvalue, the property by name.
int PlainCounterIndex(lua_State* L) {
    Counter* c = CheckPlainPointer<Counter>(L, 1, CounterMeta);
    const char* key = luaL_checkstring(L, 2);
    // The comma expression pushes the value and then returns 1, the number of results Lua is to
    // take from the stack.
    if (std::strcmp(key, "value") == 0) return lua_pushinteger(L, c->value()), 1;
    lua_pushvalue(L, 2);
    // lua_rawget replaces the copied key with what it finds, so a method is already on top to be
    // returned. A nil means an unknown name and ends in the error below.
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    return luaL_error(L, "no member '%s'", key);
}

int PlainCounterNewIndex(lua_State* L) {
    Counter* c = CheckPlainPointer<Counter>(L, 1, CounterMeta);
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "value") != 0) return luaL_error(L, "no member '%s'", key);
    c->set_value(static_cast<int>(luaL_checkinteger(L, 3)));
    return 0;
}

/// The machine, with the described counter at `counter` and the hand-written one at `plain`.
struct Fixture {
    Fixture() {
        lua_State* L = lua.state();
        luaL_newmetatable(L, CounterMeta);
        lua_newtable(L);
        lua_pushcfunction(L, PlainAdd);
        lua_setfield(L, -2, "Add");
        // The closure takes the method table off the stack as its upvalue, which leaves the
        // metatable at -2 for the next setfield.
        lua_pushcclosure(L, PlainCounterIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, PlainCounterNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pop(L, 1);
        OpenPlainVector(L);
        // Only a raw pointer goes in here; the fixture's shared_ptr keeps the object alive.
        PushPlainPointer(L, plainCounter.get(), CounterMeta);
        lua_setglobal(L, "plain");
        lua.Globals().Set("counter", counter);
    }
    ScriptMachine lua;
    std::shared_ptr<Counter> counter = std::make_shared<Counter>(), plainCounter = std::make_shared<Counter>();
};

Fixture& Machine() {
    static Fixture fixture;
    return fixture;
}

/// Runs `code` with `OBJ` replaced by the object's global name.
Body Script(std::string code, const std::string& object) {
    // Each pass rescans from the start, so `object` must not itself contain OBJ or the loop would
    // not end. With "plain", "local o = OBJ" becomes "local o = plain".
    for (std::size_t at; (at = code.find("OBJ")) != std::string::npos;) code.replace(at, 3, object);
    return [code](benchmark::State& state) {
        lua_State* L = Machine().lua.state();
        // Compiled once before timing and held by a registry reference, which is released after
        // the loop.
        int chunk = LoadChunk(L, code);
        for (auto _ : state) RunChunk(L, chunk);
        luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    };
}

constexpr const char* Method = "local o = OBJ for i = 1, 1000 do o:Add(i) end";
// Each step makes one read through __index and one write through __newindex.
constexpr const char* PropertyCode = "local o = OBJ for i = 1, 1000 do o.value = o.value + 1 end";
constexpr const char* NewVector = "for i = 1, 1000 do local v = OBJ.Vector3(i, 2, 3) end";

}  // namespace

int main(int argc, char** argv) {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    types.Class<Counter>("Bench.Counter")
        .Method<&Counter::Add>("Add")
        .Property<&Counter::value, &Counter::set_value>("value");

    Ratio("binding.method", 1.0, Script(Method, "counter"), Script(Method, "plain"));
    Ratio("binding.property", 1.0, Script(PropertyCode, "counter"), Script(PropertyCode, "plain"));
    Ratio("binding.vector", 1.1, Script(NewVector, "Tessel"), Script(NewVector, "Plain"));
    return Main(argc, argv);
}
