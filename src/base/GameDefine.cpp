#include "base/GameDefine.h"

#include <lua.h>

#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Game {

namespace {

/// What the scripting runtime calls itself ("Lua 5.4.6"), when it says.
std::optional<std::string> RuntimeDisplayName() {
    std::string_view release = LUA_RELEASE;
    if (release.empty()) return std::nullopt;
    return std::string(release);
}

}  // namespace

const std::string& GameDefine::KILN_VERSION() {
    if (!_kiln_version) {
        _kiln_version = "unknow";
        if (auto name = RuntimeDisplayName()) _kiln_version = std::move(*name);
    }
    return *_kiln_version;
}

void DescribeGameDefine(Tessel::TypeRegistry& types) {
    using G = GameDefine;
    types.Class<G>("Vesk.VeskEngine.Game.GameDefine")
        .Constant<&G::LOAD_ASSETBUNDLE>("LOAD_ASSETBUNDLE")
        .Constant<&G::GAME_PUBLISH>("GAME_PUBLISH")
        .Constant<&G::GAME_PUBLISH_NOTSHOWDEBUG>("GAME_PUBLISH_NOTSHOWDEBUG")
        .Constant<&G::GAME_DEV_PUBLISH>("GAME_DEV_PUBLISH")
        .Constant<&G::GAME_BETA_PUBLISH>("GAME_BETA_PUBLISH")
        .Constant<&G::GAME_TEST_PUBLISH>("GAME_TEST_PUBLISH")
        .Constant<&G::GAME_STABLE_PUBLISH>("GAME_STABLE_PUBLISH")
        .Constant<&G::TESSEL_EDITOR>("TESSEL_EDITOR")
        .Constant<&G::TESSEL_IOS>("TESSEL_IOS")
        .Constant<&G::TESSEL_ANDROID>("TESSEL_ANDROID")
        .Constant<&G::TESSEL_STANDALONE>("TESSEL_STANDALONE")
        .Constant<&G::RUDAZO>("RUDAZO")
        .Constant<&G::DEBUG_NOTAUTO_DLC>("DEBUG_NOTAUTO_DLC")
        .StaticProperty<&G::TESSEL_X64MODE>("TESSEL_X64MODE")
        .StaticProperty<&G::KILN_VERSION>("KILN_VERSION")
        .StaticProperty<&G::GAME_VERSION, &G::set_GAME_VERSION>("GAME_VERSION");
}

}  // namespace Vesk::VeskEngine::Game
