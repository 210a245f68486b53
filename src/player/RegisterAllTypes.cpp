/*
 * Passes one type registry through the registration functions of the engine, plugin, base, game
 * and UI folders in a fixed sequence. The function keeps no state and returns nothing; its result
 * is the filled registry. A new folder needs its include and a call at the right place in that
 * sequence.
 */
#include "player/RegisterAllTypes.h"

#include "base/RegisterBaseTypes.h"
#include "core/RegisterCoreTypes.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/assets/RegisterAssetsTypes.h"
#include "engine/audio/RegisterAudioTypes.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/web/RegisterWebTypes.h"
#include "game/RegisterGameTypes.h"
#include "launcher/RegisterLauncherTypes.h"
#include "luahost/RegisterLuahostTypes.h"
#include "net/RegisterNetTypes.h"
#include "platform/RegisterPlatformTypes.h"
#include "resources/RegisterResourcesTypes.h"
#include "ui/RegisterUiTypes.h"
#include "update/RegisterUpdateTypes.h"
#include "world/RegisterWorldTypes.h"

namespace Vesk {

void RegisterAllTypes(Tessel::TypeRegistry& types) {
    // In layer order: a folder's classes may name the classes of the folders before it.
    Tessel::RegisterSceneTypes(types);
    Tessel::RegisterAssetsTypes(types);
    Tessel::RegisterWebTypes(types);
    Tessel::RegisterDeviceTypes(types);
    Tessel::RegisterRenderTypes(types);
    Tessel::RegisterCanvasTypes(types);
    Tessel::RegisterAnimationTypes(types);
    Tessel::RegisterPhysicsTypes(types);
    Tessel::RegisterNavigationTypes(types);
    Tessel::RegisterAudioTypes(types);
    Plugins::RegisterPlatformTypes(types);
    Plugins::RegisterLauncherTypes(types);
    VeskEngine::Base::RegisterBaseTypes(types);
    // The resource code writes to the update log, so update stays ahead of resources.
    VeskEngine::Base::RegisterUpdateTypes(types);
    VeskEngine::Base::RegisterResourcesTypes(types);
    VeskEngine::Base::RegisterNetTypes(types);
    VeskEngine::Utils::RegisterLuahostTypes(types);
    VeskEngine::Game::RegisterWorldTypes(types);
    VeskEngine::UI::RegisterUiTypes(types);
    MMO::RegisterGameTypes(types);
    // Core comes after game, whatever its name suggests: by the rule above its classes may name
    // game classes, while a game class naming a core one would refer to something not yet
    // described.
    MMO::RegisterCoreTypes(types);
}

}  // namespace Vesk
