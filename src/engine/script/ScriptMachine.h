#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/reflect/LuaFunction.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// One Lua 5.4 machine with every published class of the registry at its full name in plain global
/// tables (`Tessel.Vector3(1, 0, 0)`). Closing it (the destructor) makes every LuaRef, LuaFunction
/// and LuaTable that native code still holds of it invalid; calling one then raises LuaError.
/// Main thread only.
class ScriptMachine {
public:
    /// Finds the source of a module: its bytes and the chunk name to report, or none.
    using Loader = Delegate<std::optional<Bytes>(const std::string& module, std::string& chunkName)>;

    explicit ScriptMachine(const TypeRegistry& registry = TypeRegistry::Instance());
    ~ScriptMachine();
    ScriptMachine(const ScriptMachine&) = delete;
    ScriptMachine& operator=(const ScriptMachine&) = delete;

    lua_State* state() const { return _L; }
    /// The machine that a state (or one of its threads) belongs to.
    static ScriptMachine& Of(lua_State* L);

    /// `require` asks the loaders, newest first, before Lua's own searchers.
    void AddLoader(Loader loader);
    /// A module that `require(name)` opens with `opener`, as Lua's own preloaded modules are.
    void AddModule(const std::string& name, int (*opener)(lua_State*));

    LuaTable Globals() const;
    /// Compiles a chunk; raises LuaError with the compiler's message.
    LuaFunction Load(std::string_view code, const std::string& chunkName) const;
    /// Compiles and runs a chunk; raises LuaError.
    void Run(std::string_view code, const std::string& chunkName = "=(native)") const;

    /// Calls a global function; raises LuaError when it is missing or fails.
    template <class R = void, class... A>
    R CallGlobal(std::string_view name, const A&... args) const {
        LuaFunction f = Globals().GetFunction(name);
        if (!f) throw LuaError("the global function " + std::string(name) + " does not exist");
        return f.Call<R>(args...);
    }

    /// Lets go of what the collector has released since the last tick. The collector itself runs at
    /// its own pace, however often the tick comes.
    void ReleaseTick();
    /// How many native objects the collector has released and the next tick will let go.
    std::size_t PendingReleases() const;

private:
    void Publish(const TypeRegistry& registry);

    lua_State* _L = nullptr;
    std::unique_ptr<struct MachineState> _state;
};

}  // namespace Tessel
