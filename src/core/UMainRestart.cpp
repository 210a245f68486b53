// The teardown of the main object, and the two ways to start over.

#include "base/CoroutineHelper.h"
#include "base/UMainData.h"
#include "base/VLogger.h"
#include "core/UMain.h"
#include "core/modules/LuaModule.h"
#include "core/modules/Modules.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "luahost/LuaFileManager.h"
#include "luahost/PBFileManager.h"
#include "platform/CommonBG.h"
#include "ui/GameLoadingTaskType.h"
#include "ui/loading/GameLoadingView.h"
#include "ui/loading/UIResLoadMgr.h"
#include "ui/sprite/USpriteMgr.h"
#include "update/DLCUpdaterVIP.h"
#include "world/effect/PostFXUtils.h"
#include "world/shader/ShaderManager.h"

namespace MMO {

using Tessel::Ref;
using Tessel::Routine;
using Vesk::Plugins::UI::CommonBG;
using Vesk::VeskEngine::Base::CoroutineHelper;
using Vesk::VeskEngine::Base::DLCUpdaterVIP;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::LuaFileManager;
using Vesk::VeskEngine::Game::PBFileManager;
using Vesk::VeskEngine::Game::ShaderManager;
using Vesk::VeskEngine::UI::GameLoadingTaskType;
using Vesk::VeskEngine::UI::GameLoadingView;
using Vesk::VeskEngine::UI::UIResLoadMgr;
using Vesk::VeskEngine::UI::USpriteMgr;

void UMain::Destroy() {
    VLogger::Info("[UMain] Destroy begin");
    // The base class is torn down while the module pointers below are still set; only afterwards
    // does this object give up its own references to them.
    AppBase::Destroy();
    _baseModule.reset();
    _luaModule.reset();
    _cameraModule.reset();
    _duckModule.reset();
    VLogger::Info("[UMain] base Destroy Finished");
    USpriteMgr::Instance()->Destroy();
    VLogger::Info("[UMain] USpriteMgr Destroy Finished");
    UIResLoadMgr::Instance()->ReleaseAllRes();
    VLogger::Info("[UMain] UIResLoadMgr Destroy Finished");
    Vesk::VeskEngine::Game::PostFXUtils::DestroyInstance();
    ShaderManager::Instance()->Destroy();
    VLogger::Info("[UMain] ShaderManager Destroy Finished");
    // The callback is set through a static function, so without this it would stay installed after
    // the object is gone.
    DLCUpdaterVIP::set_simLogRespond(nullptr);
    CommonBG::Instance()->DestroyBG(_canvasBG.Get());
    // Cleared right after the background is destroyed, so the member does not go on naming a
    // destroyed object.
    _canvasBG = nullptr;
    VLogger::Info("[UMain] _canvasBG Destroy Finished");
    if (Tessel::SceneObject* keepme = UMainData::keepme()) Tessel::Object::DestroyImmediate(keepme);
    // The holder is static and outlives this object. Clearing it makes a later keepme() give null
    // instead of the object just destroyed.
    UMainData::set_keepme(nullptr);
    VLogger::Info("[UMain] UMainData.keepme Destroy Finished");
}

void UMain::RestartLua() {
    CoroutineHelper::Instance().StartCoroutine(RestartLuaRoutine(Ref<UMain>(this)));
}

void UMain::RestartDriver() {
    // The routine is run by the coroutine helper, not by this object, because it destroys this
    // object halfway and still has to load the scene afterwards.
    CoroutineHelper::Instance().StartCoroutine(RestartDriverRoutine(Ref<UMain>(this)));
}

// Tears down and starts the same LuaModule object again, leaving the other modules alone. Without
// a module there is nothing to restart.
Routine UMain::RestartLuaRoutine(Ref<UMain> self) {
    if (!self || !self->_luaModule) co_return;
    // From here on the module is held weakly, so if it is dropped during a wait or a file load,
    // the remaining steps do nothing.
    std::weak_ptr<LuaModule> weak = self->_luaModule;
    // Waiting a frame lets the caller of RestartLua return before the Lua environment is
    // destroyed.
    co_await Tessel::NextFrame();
    if (auto lua = weak.lock()) lua->Destroy();
    co_await Tessel::NextFrame();
    GameLoadingView::Instance()->SetActive(true, false);
    // Destroy removed all PB and Lua bytes, so both managers must load again before Init can run
    // its start chunk. The nesting keeps the order of the first start: PB, then Lua, then the
    // module.
    PBFileManager::Instance()->Init(Tessel::Delegate<void()>::FromLambda([weak] {
        LuaFileManager::Instance()->Init(Tessel::Delegate<void()>::FromLambda([weak] {
            auto lua = weak.lock();
            if (!lua) return;
            lua->Init(LuaModule::OnInitFinished::FromLambda([weak] {
                          // Only the game's start function is called here; the clean-up and device
                          // update of GameBaseInit are not repeated.
                          if (auto started = weak.lock()) started->StartGame();
                      }),
                      LuaModule::ProcessBarUpdate::FromLambda(
                          [](float p) { GameLoadingView::Instance()->SetProgress(p, GameLoadingTaskType::GameInit); }));
        }));
    }));
}

Routine UMain::RestartDriverRoutine(Ref<UMain> self) {
    for (int frame = 0; frame < 3; ++frame) co_await Tessel::NextFrame();
    GameLoadingView::Instance()->SetActive(true, false);
    // The scene is loaded even when the object is already gone; only this destruction depends on
    // it.
    if (self) Tessel::Object::DestroyImmediate(self->sceneObject());
    for (int frame = 0; frame < 3; ++frame) co_await Tessel::NextFrame();
    Tessel::SceneManager::Instance().LoadScene("Driver");
}

}  // namespace MMO
