/*
 * Runs the game's Lua environment from creation to teardown. Init builds the machine, runs the
 * start chunk and launches a coroutine that calls the script's StepInit once a frame. FinishInit
 * then looks up the script's hooks and sets _prepared, without which the frame and application
 * hooks do nothing. Destroy undoes this and leaves the object fit for another Init, while
 * _generation keeps a coroutine of an earlier start from touching a later environment. A helper
 * object, visible to scripts as a global, runs code text and adds further libraries on request.
 */
#include "core/modules/LuaModule.h"

#include <lauxlib.h>
#include <lua.h>

#include <cmath>
#include <exception>

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/device/Input.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/script/ScriptMachine.h"
#include "luahost/LuaFileManager.h"
#include "luahost/LuaLibraries.h"
#include "luahost/PBFileManager.h"
#include "world/device/NativeProxy.h"

namespace MMO {

using Vesk::VeskEngine::Base::CoroutineHelper;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::LuaFileManager;
using Vesk::VeskEngine::Game::NativeProxy;
using Vesk::VeskEngine::Game::PBFileManager;

namespace {

void LogError(std::string_view format, const std::string& message) {
    const Tessel::FormatArg argv[] = {message};
    VLogger::Error(format, argv);
}

/// The function a global names, or an empty one.
Tessel::LuaFunction GlobalFunction(const Tessel::ScriptMachine& env, std::string_view name) {
    try {
        return env.Globals().GetFunction(name);
    } catch (const std::exception&) {
        return {};  // not a function: treated as absent
    }
}

}  // namespace

std::optional<Tessel::Bytes> LuaModule::LuaLoader(const std::string& luaModule) {
    return LuaFileManager::Instance()->GetLuaBytes(luaModule);
}

// These two are available from the start. LPEG and sockets are added only when a script asks for
// them through the helper.
void LuaModule::RegisterLuaDll(Tessel::ScriptMachine& env) {
    env.AddModule("pbc", &Loadpbc);
    env.AddModule("cjson", &LoadCjsonSafe);
}

int LuaModule::Loadpbc(lua_State* L) {
    return Vesk::VeskEngine::Utils::OpenPbc(L);
}

int LuaModule::LoadCjsonSafe(lua_State* L) {
    return Vesk::VeskEngine::Utils::OpenCjsonSafe(L);
}

int LuaModule::LoadLPEG(lua_State* L) {
    return Vesk::VeskEngine::Utils::OpenLpeg(L);
}

// Needs the object to be owned by a shared_ptr, and the Lua files to be loaded already, since the
// start chunk is fetched through the loader. The finished callback is called on failure too,
// possibly before Init returns.
void LuaModule::Init(OnInitFinished onInitFinished, ProcessBarUpdate processBarUpdate) {
    _onInitFinished = std::move(onInitFinished);
    _processBarUpdate = std::move(processBarUpdate);
    _luaEnv = std::make_shared<Tessel::ScriptMachine>();
    _curLuaEnv = _luaEnv;
    // Each Init gets its own number, so a coroutine left over from an earlier start sees the
    // mismatch and gives up.
    const std::uint64_t generation = ++_generation;
    _luaEnv->AddLoader(Tessel::ScriptMachine::Loader::FromLambda([](const std::string& module, std::string& chunk) {
        // Names the chunk after its module.
        chunk = module;
        return LuaLoader(module);
    }));
    RegisterLuaDll(*_luaEnv);
    _luaHelper = std::make_shared<LuaModuleHelper>(_luaEnv);
    // Set before the start chunk runs, so scripts can use it from their first line. The helper
    // refers to the environment only weakly; otherwise the two would keep each other alive.
    _luaEnv->Globals().Set("NH_luaHelper", _luaHelper);
    try {
        _luaEnv->Run("require 'x.LuaStart'", "chunk");
    } catch (const std::exception& e) {
        LogError("{0}", e.what());
        Destroy();
        VLogger::Error("Lua Init failed");
        // The member is emptied before the call, so the callback runs at most once for each Init.
        // Calling it even now lets the loading chain go on after a failed start.
        if (auto finished = std::exchange(_onInitFinished, nullptr)) finished();
        _processBarUpdate = nullptr;
        return;
    }
    CoroutineHelper::Instance().StartCoroutine(StepInitCoroutine(weak_from_this(), generation));
}

Tessel::Routine LuaModule::StepInitCoroutine(std::weak_ptr<LuaModule> weak, std::uint64_t generation) {
    float stepInitProcess = 0;
    bool failed = false;
    Tessel::LuaFunction stepInitD;  // read once, at the first step: later steps call the same function
    for (std::int32_t i = 1;; ++i) {
        auto self = weak.lock();
        // The environment this start-up belongs to was torn down meanwhile: nothing is left to start.
        if (!self || self->_generation != generation || !self->_luaEnv) co_return;
        try {
            if (i == 1) {
                stepInitD = GlobalFunction(*self->_luaEnv, "StepInit");
                if (!stepInitD) throw Tessel::LuaError("the global function StepInit does not exist");
            }
            stepInitProcess = stepInitD.Call<float>(i);
            // NaN compares false with everything, so it would never end the loop and would reach
            // the progress bar as it is.
            if (std::isnan(stepInitProcess)) stepInitProcess = 0;  // no progress, and none to show
        } catch (const std::exception& e) {
            LogError("{0}", e.what());
            failed = true;
            break;
        }
        if (stepInitProcess >= 1.0f) break;
        if (self->_processBarUpdate) self->_processBarUpdate(stepInitProcess);
        // Lets go of the module before waiting, so the coroutine does not keep it alive between
        // frames. It is locked and checked anew at the next step.
        self.reset();
        co_await Tessel::NextFrame();
        // Bounds a start-up that never reports 1: StepInit is called at most MAXNUM times, with 1
        // as the first number. If MAXNUM were 3, steps 1, 2 and 3 would run, and the start would
        // fail a frame later.
        if (i + 1 > MAXNUM) {
            failed = true;
            break;
        }
    }
    if (auto self = weak.lock(); self && self->_generation == generation) self->FinishInit(!failed);
}

// Ends a start-up in either way. The finished callback comes last, so it finds the module either
// fully prepared or fully torn down.
void LuaModule::FinishInit(bool succeeded) {
    _processBarUpdate = nullptr;
    if (succeeded && _luaEnv) {
        _updateD = GlobalFunction(*_luaEnv, "Update");
        _fixedUpdateD = GlobalFunction(*_luaEnv, "FixedUpdate");
        _lateUpdateD = GlobalFunction(*_luaEnv, "LateUpdate");
        _onLowMemoryProcD = GlobalFunction(*_luaEnv, "OnLowMemoryProc");
        _onApplicationFocusProcD = GlobalFunction(*_luaEnv, "OnApplicationFocusProc");
        _onApplicationPauseProcD = GlobalFunction(*_luaEnv, "OnApplicationPauseProc");
        // Missing hooks are only asserted here. Each hook is also tested before its call, so an
        // absent one is skipped.
        VLogger::Assert(_updateD && _fixedUpdateD && _lateUpdateD && _onLowMemoryProcD && _onApplicationFocusProcD &&
                        _onApplicationPauseProcD);
        NativeProxy::PrepareLuaCall(_luaEnv->Globals());
        LuaFileManager::Instance()->RemoveUsedLuaBytes();
        PBFileManager::Instance()->RemoveUsedPBBytes();
        // Set after the hooks are in place, since it opens the way for the calls from Update and
        // the others.
        _prepared = true;
    } else {
        Destroy();
        VLogger::Error("StepInitCoroutine failed");
    }
    if (auto finished = std::exchange(_onInitFinished, nullptr)) finished();
}

void LuaModule::Update() {
    if (!_prepared) return;
    if (_updateD) {
        const auto& clock = Tessel::Clock::Instance();
        _updateD.Call(clock.time(), clock.unscaledTime(), clock.deltaTime(), clock.unscaledDeltaTime());
    }
    // Counts updates whether or not the script has an Update function, and lets the machine
    // release what is due once every TICK_COUNT of them.
    if (++_stepCount >= TICK_COUNT) {
        if (_luaEnv) _luaEnv->ReleaseTick();
        _stepCount = 0;
    }
}

void LuaModule::FixedUpdate() {
    if (_prepared && _fixedUpdateD) _fixedUpdateD.Call(Tessel::Clock::Instance().fixedDeltaTime());
}

void LuaModule::LateUpdate() {
    if (!_prepared) return;
    if (_lateUpdateD) _lateUpdateD.Call();
    // Checked after the script's own LateUpdate, and only once start-up has finished.
    if (Tessel::Input::Instance().backPressed()) ExitGame();
}

void LuaModule::OnLowMemoryProc() {
    if (_prepared && _onLowMemoryProcD) _onLowMemoryProcD.Call();
}

void LuaModule::OnApplicationFocusProc(bool focus) {
    if (_prepared && _onApplicationFocusProcD) _onApplicationFocusProcD.Call(focus);
}

void LuaModule::OnApplicationPauseProc(bool pause) {
    if (_prepared && _onApplicationPauseProcD) _onApplicationPauseProcD.Call(pause);
}

// Looks the global up by name and does not ask for _prepared, so DestroyGame also works during a
// failed start. Standard exceptions, including the one for a missing environment, are logged with
// the given format and go no further.
void LuaModule::CallNamed(const char* name, const char* failure) {
    try {
        if (!_luaEnv) throw Tessel::LuaError("there is no Lua environment");
        _luaEnv->CallGlobal(name);
    } catch (const std::exception& e) {
        LogError(failure, e.what());
    }
}

void LuaModule::StartGame() {
    CallNamed("StartGame", "StartGame failed {0}");
    // Counts returns, not successes: a call that failed and was logged counts too.
    ++_startGameReturns;
}

void LuaModule::ExitGame() {
    CallNamed("ExitGame", "ExitGame failed {0}");
}

void LuaModule::DestroyGame() {
    CallNamed("DestroyGame", "DestroyGame failed {0}");
}

// May be called again: without an environment only the byte caches and the flag are reset. Since
// it drops all Lua and PB bytes, both file managers must be initialised again before the next
// Init, as RestartLuaRoutine does.
void LuaModule::Destroy() {
    _luaHelper.reset();
    if (_luaEnv) {
        // The function handles refer into the environment, so they are dropped while it still
        // exists. DestroyGame follows because it needs a live environment, and an empty table then
        // replaces the globals held on the native side. The environment itself goes last.
        _updateD = _fixedUpdateD = _lateUpdateD = {};
        _onLowMemoryProcD = _onApplicationFocusProcD = _onApplicationPauseProcD = {};
        DestroyGame();
        NativeProxy::PrepareLuaCall(Tessel::LuaTable());
        _luaEnv->ReleaseTick();
        _luaEnv.reset();
    }
    LuaFileManager::Instance()->RemoveAllLuaBytes();
    PBFileManager::Instance()->RemoveAllPBBytes();
    _prepared = false;
}

// The environment is held weakly here, so after teardown this gives an empty table.
Tessel::LuaTable LuaModule::CurEnvGlobal() {
    auto env = _curLuaEnv.lock();
    return env ? env->Globals() : Tessel::LuaTable();
}

// Runs the code and returns the recorded console output, a line break, then either the results in
// brackets or a text that begins with "LuaError: ". Failures come back as text and are not thrown.
std::string LuaModuleHelper::DoString(const std::string& luaCode) {
    auto env = _luaEnv.lock();
    if (!env) return _recordStr + "\nLuaError: the Lua environment is gone";
    // The listener captures this object, so it has to be removed again before the function
    // returns.
    auto record = Tessel::Console::Listener::FromLambda(
        [this](const std::string& message, const std::string& /*stack*/, Tessel::LogKind kind) {
            _recordStr = std::string(" [") + Tessel::Console::KindName(kind) + "]: " + message;
        });
    Tessel::Console::Instance().AddListener(record);
    VLogger::SetWriteState(false);
    std::string text;
    lua_State* L = env->state();
    // Remembers the stack height so that everything pushed below can be dropped at the end,
    // whatever the number of results.
    const int base = lua_gettop(L);
    // The message handler sits at base + 1, which puts the first result at base + 2. It runs
    // before the failed call is unwound, so the traceback still shows where the error arose.
    lua_pushcfunction(L, [](lua_State* s) -> int {
        luaL_traceback(s, s, luaL_tolstring(s, 1, nullptr), 1);
        return 1;
    });
    // If loading fails, the call is skipped; in both cases the error message is on top of the
    // stack.
    if (luaL_loadbuffer(L, luaCode.data(), luaCode.size(), "chunk") != LUA_OK ||
        lua_pcall(L, 0, LUA_MULTRET, base + 1) != LUA_OK) {
        text = std::string("LuaError: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "an error without a message");
    } else {
        text = "(";
        for (int i = base + 2; i <= lua_gettop(L); ++i) {
            text += ' ';
            if (!lua_isnil(L, i)) {
                // luaL_tolstring pushes the text it makes, so it must be popped or the loop would
                // take it for another result. A nil adds only its blanks: "return 1, nil" gives "(
                // 1   )".
                text += luaL_tolstring(L, i, nullptr);
                lua_pop(L, 1);
            }
            text += ' ';
        }
        text += ")";
    }
    lua_settop(L, base);
    VLogger::SetWriteState(true);
    Tessel::Console::Instance().RemoveListener(record);
    std::string result = _recordStr + "\n" + text;
    // Cleared so that the next run does not repeat this run's output.
    _recordStr.clear();
    return result;
}

// Adds LPEG to the environment on request. Errors are logged here instead of being passed on to
// the calling script.
void LuaModuleHelper::RegisterLPEG() {
    try {
        auto env = _luaEnv.lock();
        if (!env) throw Tessel::LuaError("the Lua environment is gone");
        env->AddModule("lpeg", &LuaModule::LoadLPEG);
    } catch (const std::exception& e) {
        LogError("RegisterLPEG failed {0}", e.what());
    }
}

void LuaModuleHelper::RegisterSocket() {
    try {
        auto env = _luaEnv.lock();
        if (!env) throw Tessel::LuaError("the Lua environment is gone");
        Vesk::VeskEngine::Utils::AddSocket(*env);
    } catch (const std::exception& e) {
        LogError("RegisterSocket failed {0}", e.what());
    }
}

void DescribeLuaModule(Tessel::TypeRegistry& types) {
    // Registers the helper's class and its three methods by name. A method added to the class
    // needs an entry here as well to be found under its name.
    types.Class<LuaModuleHelper>("MMO.LuaModuleHelper")
        .Method<&LuaModuleHelper::DoString>("DoString")
        .Method<&LuaModuleHelper::RegisterLPEG>("RegisterLPEG")
        .Method<&LuaModuleHelper::RegisterSocket>("RegisterSocket");
}

}  // namespace MMO
