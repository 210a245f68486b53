/*
 * Supplies the script bundle's key and its resource path for this build, and describes the single
 * manager to the reflection layer; loading and lookup are left to the base class.
 */
#include "luahost/LuaFileManager.h"

#include "base/GameDefine.h"
#include "engine/reflect/ClassBuilder.h"
#include "update/GameCommPaths.h"

namespace Vesk::VeskEngine::Game {

LuaFileManager::LuaFileManager() : TextBundleManager(Base::GameCommPaths::LuaDEFileKey) {}

// Created on the first call. Plain `new` is needed because the constructor is private, which
// std::make_shared could not reach.
const std::shared_ptr<LuaFileManager>& LuaFileManager::Instance() {
    static const std::shared_ptr<LuaFileManager> instance(new LuaFileManager());
    return instance;
}

std::string LuaFileManager::ResPath() {
    return std::string(GameDefine::TESSEL_X64MODE() ? Base::GameCommPaths::LuaListFileXResPath
                                                    : Base::GameCommPaths::LuaListFileResPath);
}

void DescribeLuaFileManager(Tessel::TypeRegistry& types) {
    using M = LuaFileManager;
    types.Class<M>("Vesk.VeskEngine.Game.LuaFileManager")
        .StaticProperty<&M::Instance>("Instance")
        .Method<&M::Init>("Init")
        .Method<&M::GetLuaBytes>("GetLuaBytes")
        .Method<&M::RemoveLuaBytes>("RemoveLuaBytes")
        .Method<&M::RemoveUsedLuaBytes>("RemoveUsedLuaBytes")
        .Method<&M::RemoveAllLuaBytes>("RemoveAllLuaBytes");
}

}  // namespace Vesk::VeskEngine::Game
