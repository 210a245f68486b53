/*
 * Gives the game a single entry point for loading resources and joins the parts that do the work.
 * A queued request has its path converted, goes to the op dispatcher, and is started by the do
 * dispatcher during Update if the cache could not answer it. The two dispatchers share one task
 * batch and one cache pool, which is how a request passes from the first to the second. Simple
 * loads bypass all of this and go straight to a loader or a bundle file. Paths are converted on
 * the way in, so that requests, cancellations and cache lookups agree on the key.
 */
#include "resources/ResManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "platform/PathUtils.h"
#include "platform/SimpleLoader.h"
#include "resources/DoTaskDispatcher.h"
#include "resources/LoadTaskBatch.h"
#include "resources/OpTaskDispatcher.h"
#include "resources/ResCachePool.h"
#include "resources/ResDepender.h"
#include "resources/ResItem.h"
#include "resources/ResManagerConfig.h"
#include "resources/ResMultiLoad.h"
#include "resources/ResVarianter.h"
#include "resources/ResVersion.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::AssetBundleExtensions;
using Tessel::Bundle;
using Tessel::Object;

ResManager& ResManager::Instance() {
    // Never destroyed: items hold engine objects that must not outlive the engine at exit.
    static ResManager* instance = new ResManager();
    return *instance;
}

ResManager::ResManager() {
    ResManagerConfig::InitPathUID();
    _resVersion = std::make_shared<ResVersion>();
    _resDepender = std::make_shared<ResDepender>();
    _resVarianter = std::make_shared<ResVarianter>();
    _loadTaskBatch = std::make_shared<LoadTaskBatch>();
    _cachePool = std::make_shared<ResCachePool>();
    // The dispatchers come last because they are handed the parts made above. Both must get the
    // same batch and pool, or tasks queued by one would never be seen by the other.
    _opTaskDispatcher = std::make_shared<OpTaskDispatcher>(_resVarianter, _resDepender, _loadTaskBatch, _cachePool);
    _doTaskDispatcher = std::make_shared<DoTaskDispatcher>(_loadTaskBatch, _cachePool);
}

std::string ResManager::ResPathConvert(const std::string& resPath) const {
    return _resVarianter->ResPathVariant(resPath);
}

// Rewrites the strings in place and returns the same vector, so the call can be passed on as an
// argument.
std::vector<std::string>& ResManager::ResPathConvert(std::vector<std::string>& resPaths) const {
    for (auto& path : resPaths) path = ResPathConvert(path);
    return resPaths;
}

int ResManager::LoadRes(const std::string& resPath, LoadFinished onLoaded, std::any param, LoadPriority prior) {
    return LoadRes(std::make_shared<LoadParam>(resPath, std::move(onLoaded), std::move(param), prior));
}

int ResManager::LoadRes(const std::shared_ptr<LoadParam>& loadParam) {
    if (!loadParam) return 0;
    // Written back into the caller's object. Converting again does no harm when a parameter is
    // reused: "ui/main" may become "ui/main.ab", which has a dot and is then left as it is.
    loadParam->resPath = ResPathConvert(loadParam->resPath);
    _opTaskDispatcher->AddTask(loadParam);
    // The result is 0 on every path, so it says nothing about success; the outcome comes through
    // the callback.
    return 0;
}

int ResManager::PreLoadRes(const std::string& resPath) {
    return LoadRes(std::make_shared<LoadParam>(resPath, nullptr));
}

int ResManager::CancelLoadRes(const std::string& resPath, const LoadFinished& onLoaded) {
    const std::string path = ResPathConvert(resPath);
    // A request may still be waiting with the first dispatcher or have moved on to the second, so
    // both are asked and their results are added.
    return _opTaskDispatcher->CancelTask(path, onLoaded) + _doTaskDispatcher->CancelTask(path, onLoaded);
}

int ResManager::CancelLoadResOnWaitTask(const std::string& resPath, const LoadFinished& onLoaded) {
    return _opTaskDispatcher->CancelWaitTask(ResPathConvert(resPath), onLoaded);
}

std::shared_ptr<ResItem> ResManager::GetRes(const std::string& resPath) {
    return _cachePool->RequestResItem(ResPathConvert(resPath));
}

int ResManager::DelRes(const std::string& resPath) {
    const std::string path = ResPathConvert(resPath);
    // A path that is not cached is ignored, and the result is 0 as well.
    if (auto item = _cachePool->OnlyGetResItem(path)) DelRes(item);
    return 0;
}

int ResManager::DelRes(const std::shared_ptr<ResItem>& item) {
    if (!item) return 0;
    item->ReleaseRef();
    // The manager's own pin while it hands the item out is no user.
    if (item->refCount() - item->pins() > 0) return 0;
    if (item->pins() > 0) {
        // Receivers after this one are still to be given it: the hand-out drops it when it ends,
        // unless one of them keeps it.
        item->AskDropWhenUnpinned();
        return 0;
    }
    // Taken out of the cache before it is destroyed, so no lookup can return a dying item. Its
    // dependencies only lose references here and are not destroyed with it.
    _cachePool->RemoveResItem(item);
    item->Destroy();
    return 0;
}

void ResManager::Update() {
    // Has to run every frame, since queued loads are started from here.
    _doTaskDispatcher->Update();
    _cachePool->Update();
}

void ResManager::Clearup() {
    // The cache goes first: items destroyed here stop holding their assets, which the engine's
    // sweep can then find unreferenced.
    _cachePool->Clearup();
    Tessel::Assets::UnloadUnusedAssets();
}

std::string ResManager::LogPoolState() {
    return _cachePool->LogPoolState();
}

void ResManager::SetLoaderCount(int c) {
    _doTaskDispatcher->SetLoaderCount(c);
}

void ResManager::AddDependedRes(const std::string& resPath) {
    // Stored in converted form because the depended set compares paths exactly.
    _resDepender->AddDependedRes(ResPathConvert(resPath));
}

void ResManager::AddDependedResArray(const std::vector<std::string>& resPaths) {
    for (const auto& path : resPaths) AddDependedRes(path);
}

void ResManager::SetResVarLevel(int lvl) {
    _resVarianter->SetResVarLevel(lvl);
}

std::string ResManager::GetResVarName(const std::string& resPath) const {
    return _resVarianter->GetResVariantName(resPath);
}

std::string ResManager::GetResVarName(const std::string& resPath, int resVarLevel) const {
    return _resVarianter->GetResVariantName(resPath, resVarLevel);
}

void ResManager::SetBasePath(std::string basePath) {
    ResManagerConfig::basePath = std::move(basePath);
}

Object* ResManager::SimLoadRes(const std::string& resPath) {
    const std::string path = ResManagerConfig::FilePathCheckConvert(SafeResPathConvert(resPath));
    Bundle* bundle = Bundle::LoadFromFile(Plugins::Utils::PathUtils::GetAutoResRealFilePath(path));
    if (!bundle) return nullptr;
    // The asset has to be fetched before the bundle is unloaded. Passing false frees the bundle
    // but leaves the asset loaded; true would destroy it as well.
    Tessel::Ref<Object> asset = AssetBundleExtensions::GetMainAsset(bundle, "");
    bundle->Unload(false);
    return asset.Get();
}

Object* ResManager::MainAssetOf(Object* loaded, const std::string& path) {
    // The cast gives null both for a failed load and for an object that is not a bundle, so one
    // check covers the two cases.
    auto* bundle = dynamic_cast<Bundle*>(loaded);
    if (!bundle) {
        UpdateLog::Error("SimLoadRes {0} failed, ab == null", path);
        return nullptr;
    }
    Tessel::Ref<Object> asset = AssetBundleExtensions::GetMainAsset(bundle, ResVersion::GetMainAssetName(path));
    bundle->Unload(false);
    return asset.Get();
}

Tessel::RoutineHandle ResManager::SimLoadRes(const std::string& resPath, const SimLoadFinished& simOnLoaded) {
    const std::string path = ResPathConvert(resPath);
    const auto loader = ResLoadConfig::GetResLoad();
    // Path and callback are captured by value because the load may finish after this function has
    // returned. The callback also runs after a failure, with a null asset.
    return loader->BeginLoad(path, SimLoadFinished::FromLambda([path, simOnLoaded](Object* loaded) {
                                 Object* asset = MainAssetOf(loaded, path);
                                 if (simOnLoaded) simOnLoaded(asset);
                             }));
}

Tessel::RoutineHandle ResManager::SimLoadRes(const std::string& resPath,
                                             const SimLoadWithParamFinished& simWithParamOnLoaded, std::any param) {
    const std::string path = ResPathConvert(resPath);
    const auto loader = ResLoadConfig::GetResLoad();
    // The loader carries `param` along and hands it back with the result, so the lambda does not
    // need to capture it.
    return loader->BeginLoad(
        path, SimLoadWithParamFinished::FromLambda([path, simWithParamOnLoaded](Object* loaded, const std::any& p) {
            Object* asset = MainAssetOf(loaded, path);
            if (simWithParamOnLoaded) simWithParamOnLoaded(asset, p);
        }),
        std::move(param));
}

Tessel::RoutineHandle ResManager::SimLoadAB(const std::string& resPath, const SimLoadFinished& simOnLoaded) {
    // Asks for the loader type by name instead of taking the default, and leaves the bundle
    // loaded, unlike the asset variants above.
    const auto loader = ResLoadConfig::GetResLoad(BaseResLoadType::BRLT_ABCacheLoad);
    return loader->BeginLoad(ResPathConvert(resPath), SimLoadFinished::FromLambda([simOnLoaded](Object* loaded) {
                                 // An object that is not a bundle reaches the receiver as null.
                                 if (simOnLoaded) simOnLoaded(dynamic_cast<Bundle*>(loaded));
                             }));
}

void ResManager::SimLoadResSeq(std::vector<std::string>& resPaths, SimMultiLoadFinished simOnMultiLoaded) {
    // The caller's own vector is converted before the loader is built from it. No handle is
    // returned, so the callback is the only sign of the end.
    std::make_shared<ResMultiLoadSeq>(ResPathConvert(resPaths), std::move(simOnMultiLoaded), nullptr)->BeginLoad();
}

void ResManager::SimLoadResCon(std::vector<std::string>& resPaths, SimMultiLoadFinished simOnMultiLoaded) {
    // Differs from the sequential form only in the loader class.
    std::make_shared<ResMultiLoadCon>(ResPathConvert(resPaths), std::move(simOnMultiLoaded), nullptr)->BeginLoad();
}

}  // namespace Vesk::VeskEngine::Base
