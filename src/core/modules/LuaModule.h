#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/AppBase.h"
#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/reflect/LuaFunction.h"
#include "engine/scene/Routine.h"

struct lua_State;

namespace Tessel {
class ScriptMachine;
class TypeRegistry;
}  // namespace Tessel

namespace MMO {

class LuaModuleHelper;

/// The host side of the game's Lua scripts. `Init` makes a fresh Lua environment whose `require`
/// reads the script bundle, publishes the helper `NH_luaHelper`, runs "require 'x.LuaStart'" and
/// then calls the global `StepInit(step)` once a frame, from step 1, until it returns 1.0 or more
/// (at most 100 calls). After that start-up has succeeded the module calls `Update`,
/// `FixedUpdate`, `LateUpdate` and the event globals; before it, and after a failed one, it calls
/// nothing. The per-frame calls let a script's error through to the frame loop; `StartGame`,
/// `ExitGame` and `DestroyGame` log it instead. Main thread only.
class LuaModule : public Vesk::VeskEngine::Base::CAppModule, public std::enable_shared_from_this<LuaModule> {
public:
    using OnInitFinished = Tessel::Delegate<void()>;
    using ProcessBarUpdate = Tessel::Delegate<void(float)>;

    static constexpr std::int32_t TICK_COUNT = 100;  // prepared frames between two release ticks
    static constexpr std::int32_t MAXNUM = 100;      // the most StepInit calls

    /// Makes the environment and starts the start-up; `onInitFinished` is called once when the
    /// start-up has ended, well or not, and `processBarUpdate` with each StepInit value below 1.0.
    // NOLINTNEXTLINE(clang-diagnostic-overloaded-virtual): start-up needs callbacks; no caller wants the plain one
    void Init(OnInitFinished onInitFinished, ProcessBarUpdate processBarUpdate);
    bool IsPrepared() const { return _prepared; }

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    /// Calls DestroyGame, disposes the environment and unloads the script and protocol bundles.
    void Destroy() override;

    void OnLowMemoryProc();
    void OnApplicationFocusProc(bool focus);
    void OnApplicationPauseProc(bool pause);

    void StartGame();
    void ExitGame();
    void DestroyGame();

    /// The scripts' loader: a module's text by the name `require` passes, from the script bundle.
    static std::optional<Tessel::Bytes> LuaLoader(const std::string& luaModule);
    /// Makes the protocol buffer ("pbc") and JSON ("cjson", the safe variant) libraries requirable.
    static void RegisterLuaDll(Tessel::ScriptMachine& env);
    /// The openers that `require` runs for "pbc", "cjson" (the safe variant: its functions return
    /// nil and a message instead of raising) and "lpeg"; each leaves the module and returns 1.
    static int Loadpbc(lua_State* L);
    static int LoadCjsonSafe(lua_State* L);
    static int LoadLPEG(lua_State* L);

    /// The global table of the environment made last; none after a teardown.
    static Tessel::LuaTable CurEnvGlobal();
    /// The environment made last, or null after a teardown.
    static std::shared_ptr<Tessel::ScriptMachine> CurEnv() { return _curLuaEnv.lock(); }
    /// How many times StartGame has returned, in any module; it logs a failure instead of raising.
    static std::int32_t startGameReturns() { return _startGameReturns; }
    /// The environment this module runs now, or null.
    Tessel::ScriptMachine* env() const { return _luaEnv.get(); }

private:
    static Tessel::Routine StepInitCoroutine(std::weak_ptr<LuaModule> weak, std::uint64_t generation);
    void FinishInit(bool succeeded);
    void CallNamed(const char* name, const char* failure);

    Tessel::LuaFunction _updateD, _fixedUpdateD, _lateUpdateD, _onLowMemoryProcD, _onApplicationFocusProcD,
        _onApplicationPauseProcD;
    bool _prepared = false;
    std::shared_ptr<Tessel::ScriptMachine> _luaEnv;
    std::shared_ptr<LuaModuleHelper> _luaHelper;
    std::int32_t _stepCount = 0;
    std::uint64_t _generation = 0;  // which environment a running start-up belongs to
    OnInitFinished _onInitFinished;
    ProcessBarUpdate _processBarUpdate;

    static inline std::weak_ptr<Tessel::ScriptMachine> _curLuaEnv;
    static inline std::int32_t _startGameReturns = 0;
};

/// `NH_luaHelper` for the scripts: runs a chunk and gives its results as text, and makes LPeg and
/// the socket library requirable. Holds its environment weakly.
class LuaModuleHelper {
public:
    explicit LuaModuleHelper(std::weak_ptr<Tessel::ScriptMachine> env) : _luaEnv(std::move(env)) {}

    /// The last engine log line written while the chunk ran, a line feed, and "( r1  r2 )" of its
    /// results, or the error's text. While the chunk runs, log lines go only to the console.
    std::string DoString(const std::string& luaCode);
    void RegisterLPEG();
    void RegisterSocket();

private:
    std::weak_ptr<Tessel::ScriptMachine> _luaEnv;
    std::string _recordStr;
};

void DescribeLuaModule(Tessel::TypeRegistry& types);

}  // namespace MMO
