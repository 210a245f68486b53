#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/AppBase.h"
#include "engine/reflect/Object.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class Object;
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

namespace MMO {

class BaseModule;
class CameraModule;
class DuckModule;
class LuaModule;

/// The game's main component, added by the launcher to the main camera's object. When it wakes it
/// makes the keep-alive root and the base modules; before its first frame it starts the boot:
/// the game version tables, the update of the font and first loading view, the in-game resource
/// update (with update checking on), and then the loading chain, in which each load's completion
/// starts the next: the variant and dependency tables, the shaders, the atlases, the protocol and
/// script bundles, the Lua start-up and finally the scripts' StartGame. Loading progress goes out
/// as the event "GameLoadingEvent.TaskProgUpdated". No step stops the game on failure except a
/// single-file update, which waits at a Retry and Exit dialog.
///
/// RestartLua and RestartDriver are reached by name from outside; both run on the shared routine
/// host, so they outlive the main object. Main thread only.
class UMain : public Vesk::VeskEngine::Base::AppBase {
public:
    static constexpr std::string_view KEEPME_NAME = "keepme";

    void AwakeProc() override;
    void StartProc() override;
    void OnLowMemoryProc() override;
    void OnApplicationFocusProc(bool focus) override;
    void OnApplicationPauseProc(bool pause) override;
    void Destroy() override;

    /// Tears the scripts down and starts them afresh, without leaving the running game.
    void RestartLua();
    /// Destroys the main object and loads the launcher scene again.
    void RestartDriver();

    const std::shared_ptr<LuaModule>& luaModule() const { return _luaModule; }

private:
    Tessel::Routine HandleGameStart();
    Tessel::Routine InitGameVersionMgr();
    Tessel::Routine UpdateFontAndFirstLoadView();
    Tessel::Routine HandleGameLoadingViewShow();
    Tessel::Routine UpdateGameReses();

    void GameInitLoad();
    void LoadResVarFile();
    void OnResVarFileLoaded(Tessel::Object* asset);
    void LoadResDepFile();
    void OnResDepFileLoaded(Tessel::Object* asset);
    void OnShaderLoaded();
    void LoadAtlas();
    void OnSingleAtlasLoaded();
    void OnAtlasLoaded();
    void OnPBLoadHandler();
    void OnLuaLoadHandler();
    void GameLuaInit();
    void ProcessBarUpdate(float process);
    void GameBaseInit();

    static Tessel::Routine RestartLuaRoutine(Tessel::Ref<UMain> self);
    static Tessel::Routine RestartDriverRoutine(Tessel::Ref<UMain> self);

    std::shared_ptr<BaseModule> _baseModule;
    std::shared_ptr<LuaModule> _luaModule;
    std::shared_ptr<CameraModule> _cameraModule;
    std::shared_ptr<DuckModule> _duckModule;
    Tessel::Ref<Tessel::SceneObject> _canvasBG;
    std::int32_t _atlasTotalCount = 0;
    std::int32_t _atlasCount = 0;
};

/// The boot's game version string: the application's version name ("9.0.0" when it is empty or
/// absent) + "." + the launcher table's revision of the game table ("0" when there is none).
std::string GameVersionString(const std::optional<std::string>& versionName,
                              const std::optional<std::string>& revision);

void DescribeUMain(Tessel::TypeRegistry& types);

}  // namespace MMO
