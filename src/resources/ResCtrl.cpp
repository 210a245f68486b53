/*
 * Passes script calls on to the resource manager, the cache pool and the engine, and keeps no
 * state of its own. Only the purge of temporary downloads has logic here: it walks the resource
 * root, gathers the matching files and then deletes them. DescribeResCtrl registers the static
 * methods under the names that scripts call.
 */
#include "resources/ResCtrl.h"

#include <filesystem>

#include <lua.h>

#include "engine/assets/Assets.h"
#include "engine/reflect/ClassBuilder.h"
#include "platform/FileUtils.h"
#include "platform/PathUtils.h"
#include "resources/ResCachePool.h"
#include "resources/ResManager.h"
#include "update/GameCommPaths.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Game {

namespace fs = std::filesystem;
using Base::ResCachePool;
using Base::ResManager;

namespace {

/// The purge pattern's one wildcard-free reading: the suffix without its last character, then any one.
bool IsTmpDownload(const fs::path& file) {
    constexpr std::string_view pattern = Base::GameCommPaths::DownloadTMPSuffixSearchPattern;  // "*.dlt?"
    const std::string stem(pattern.substr(1, pattern.size() - 2));                             // ".dlt"
    const std::string name = file.filename().string();
    // The size check comes first because the subtraction is unsigned and would wrap for a short
    // name. "a.dlt1" has 6 characters, so ".dlt" is compared at index 1 and matches; "a.dlt" is
    // compared at index 0 and does not.
    return name.size() > stem.size() && name.compare(name.size() - stem.size() - 1, stem.size(), stem) == 0;
}

}  // namespace

void ResCtrl::UnloadUnusedAssets() {
    Tessel::Assets::UnloadUnusedAssets();
}

void ResCtrl::ClearRes(lua_State* L) {
    ResManager::Instance().Clearup();
    // Collects after the cache has been cleared; native callers pass no state and skip this step.
    if (L) lua_gc(L, LUA_GCCOLLECT);
}

void ResCtrl::SetLoaderCount(int c) {
    ResManager::Instance().SetLoaderCount(c);
}

void ResCtrl::SetCacheUpdateParam(float checkTime, int checkDelMaxNum, float checkStepTime, int checkStepNum,
                                  float clearTime) {
    ResCachePool::SetUpdateParam(checkTime, checkDelMaxNum, checkStepTime, checkStepNum, clearTime);
}

void ResCtrl::ClearTMPDownloadFile() {
    const fs::path root = Plugins::Utils::PathUtils::resRoot();
    std::error_code error;
    if (!fs::is_directory(root, error)) return;
    // Paths are gathered first, so that nothing is deleted from a directory while it is being
    // iterated.
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        // A separate code, so that one unreadable entry does not end the walk.
        std::error_code kind;
        if (it->is_regular_file(kind) && IsTmpDownload(it->path())) found.push_back(it->path());
    }
    for (const auto& file : found) {
        Base::UpdateLog::Info("del {0}", file.string());
        Plugins::Utils::FileUtils::DeleteFile(file.string());
    }
}

void DescribeResCtrl(Tessel::TypeRegistry& types) {
    // ClearRes goes through a lambda because its Lua state comes from the call itself, not from a
    // script argument.
    types.Class<ResCtrl>("Vesk.VeskEngine.Game.ResCtrl")
        .Function<&ResCtrl::UnloadUnusedAssets>("UnloadUnusedAssets")
        .Function<[](Tessel::Lua::VarArgs call) { ResCtrl::ClearRes(call.L); }>("ClearRes")
        .Function<&ResCtrl::SetLoaderCount>("SetLoaderCount")
        .Function<&ResCtrl::SetCacheUpdateParam>("SetCacheUpdateParam")
        .Function<&ResCtrl::ClearTMPDownloadFile>("ClearTMPDownloadFile");
}

}  // namespace Vesk::VeskEngine::Game
