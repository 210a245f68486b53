#include "core/modules/Modules.h"

#include "base/TimeHelper.h"
#include "engine/canvas/Canvas.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "game/nick/NickMgr.h"
#include "game/sc/SCVMgr.h"
#include "platform/ScreenResizeHelper.h"
#include "resources/ResManager.h"
#include "world/camera/GameCameraManager.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/input/EasyDuck.h"

namespace MMO {

using Vesk::Plugins::Utils::ScreenResizeHelper;
using Vesk::VeskEngine::Base::ResManager;
using Vesk::VeskEngine::Base::TimeHelper;
using Vesk::VeskEngine::Game::DuckLoadMgr;
using Vesk::VeskEngine::Game::EasyDuck;
using Vesk::VeskEngine::Game::GameCameraManager;

void BaseModule::Update() {
    ResManager::Instance().Update();
    TimeHelper::Update();
    ScreenResizeHelper::Update();
}

void BaseModule::Destroy() {
    if (_resizeCallback) ScreenResizeHelper::RemoveCallback(_resizeCallback);
    _resizeCallback = nullptr;
}

void BaseModule::SetCanvasScale(Tessel::CanvasScaler* canvasScaler) {
    _canvasScaler = canvasScaler;
    if (!canvasScaler) return;
    UpdateCanvasScale();
    // The callback holds the module weakly: the module holds the callback.
    _resizeCallback = Tessel::Delegate<void()>::FromLambda([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->UpdateCanvasScale();
    });
    ScreenResizeHelper::AddCallback(_resizeCallback);
}

void BaseModule::UpdateCanvasScale() {
    if (_canvasScaler) _canvasScaler->matchWidthOrHeight = ScreenResizeHelper::isFitWidth() ? 0.0f : 1.0f;
}

void CameraModule::Init() {
    Tessel::Camera* mainCamera = Tessel::Camera::main();
    if (!mainCamera) return;  // no main camera in the start scene: no game camera either
    instance = mainCamera->sceneObject()->AddComponent<GameCameraManager>();
    instance->AwakeProc();
}

void CameraModule::Update() {
    if (instance) instance->GCMUpdate();
}

void DuckModule::Init() {
    easy_instance = EasyDuck::Instance();
    // The pooled loader, the character views and the name plates, in that order.
    DuckLoadMgr::Init();
    SC::SCVMgr::Init();
    load_instance = DuckLoadMgr::Instance();
    MMO::NickUI::NickMgr::Init();
    nick_instance = MMO::NickUI::NickMgr::Instance();
}

void DuckModule::Update() {
    easy_instance->Update();
    load_instance->Update(TimeHelper::curDeltaTime());
    if (nick_instance) nick_instance->Update(TimeHelper::curDeltaTime());
}

void DuckModule::Destroy() {
    // The name plates, the character views and the pooled loader, in that order.
    if (const auto& nicks = MMO::NickUI::NickMgr::Instance()) nicks->Destroy();
    if (const auto& views = SC::SCVMgr::Instance()) views->Destroy();
    if (const auto& loader = DuckLoadMgr::Instance()) loader->Destroy();
}

}  // namespace MMO
