#pragma once

#include <memory>

#include "core/AppBase.h"
#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class CanvasScaler;
}

namespace Vesk::VeskEngine::Game {
class DuckLoadMgr;
class EasyDuck;
class GameCameraManager;
}  // namespace Vesk::VeskEngine::Game

namespace MMO::NickUI {
class NickMgr;
}

namespace MMO {

/// Each frame: the resource manager (which therefore sees the previous frame's cached times), the
/// cached frame times, then the screen-resize watcher. Also keeps the interface canvas fitted to
/// the screen: match the width while the screen is at most 16:9, else the height.
class BaseModule : public Vesk::VeskEngine::Base::CAppModule, public std::enable_shared_from_this<BaseModule> {
public:
    void Destroy() override;
    void Update() override;

    /// Applies the fitting rule now and after every change of screen size; none stores nothing usable.
    void SetCanvasScale(Tessel::CanvasScaler* canvasScaler);
    void UpdateCanvasScale();

private:
    Tessel::Ref<Tessel::CanvasScaler> _canvasScaler;
    Tessel::Delegate<void()> _resizeCallback;
};

/// The game camera: added to the main camera's object at Init, one frame of it each Update. It has
/// no teardown of its own; the component stays on that object.
class CameraModule : public Vesk::VeskEngine::Base::CAppModule {
public:
    void Init() override;
    void Update() override;

    Tessel::Ref<Vesk::VeskEngine::Game::GameCameraManager> instance;
};

/// Touch input and the virtual joystick, then one shard of the pooled loader, each frame.
class DuckModule : public Vesk::VeskEngine::Base::CAppModule {
public:
    void Init() override;
    void Update() override;
    void Destroy() override;

    std::shared_ptr<Vesk::VeskEngine::Game::EasyDuck> easy_instance;
    std::shared_ptr<Vesk::VeskEngine::Game::DuckLoadMgr> load_instance;
    std::shared_ptr<NickUI::NickMgr> nick_instance;
};

/// Declared for a render pass of its own; nothing creates it.
class RenderModule : public Vesk::VeskEngine::Base::CAppModule {
public:
    void Update() override {}
};

}  // namespace MMO
