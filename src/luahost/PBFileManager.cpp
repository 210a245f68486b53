/*
 * Gives scripts one shared manager for the protocol definition bundle. Loading, lookup and release
 * run in the base class, which gets its marker key and resource path from here; lookups find
 * nothing until a load begun by Init has delivered a bundle.
 */
#include "luahost/PBFileManager.h"

#include "engine/reflect/ClassBuilder.h"
#include "update/GameCommPaths.h"

namespace Vesk::VeskEngine::Game {

PBFileManager::PBFileManager() : TextBundleManager(Base::GameCommPaths::PBDEFileKey) {}

// Built on first use, with plain new because std::make_shared could not reach the private
// constructor.
const std::shared_ptr<PBFileManager>& PBFileManager::Instance() {
    static const std::shared_ptr<PBFileManager> instance(new PBFileManager());
    return instance;
}

std::string PBFileManager::ResPath() {
    return std::string(Base::GameCommPaths::PBListFileResPath);
}

void DescribePBFileManager(Tessel::TypeRegistry& types) {
    using M = PBFileManager;
    types.Class<M>("Vesk.VeskEngine.Game.PBFileManager")
        .StaticProperty<&M::Instance>("Instance")
        .Method<&M::Init>("Init")
        .Method<&M::GetPBBytes>("GetPBBytes")
        .Method<&M::RemovePBBytes>("RemovePBBytes")
        .Method<&M::RemoveUsedPBBytes>("RemoveUsedPBBytes")
        .Method<&M::RemoveAllPBBytes>("RemoveAllPBBytes");
}

}  // namespace Vesk::VeskEngine::Game
