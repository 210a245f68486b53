/*
 * Turns a loaded object into what a requester receives, and later takes it apart again. A set
 * stores the object and callback, picks out the bundle or its assets, reports, and for contents
 * that take assets out then keeps or unloads the bundle. Because the report may run code that
 * destroys the content, the order of these steps and the ownership held across them matter.
 * Destroy has to cope with both outcomes: a bundle still loaded, or assets that have outlived it.
 */
#include "resources/BaseContent.h"

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "platform/SimpleLoader.h"
#include "resources/ResDepender.h"
#include "resources/ResManager.h"
#include "resources/ResManagerConfig.h"
#include "resources/ResVersion.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::AssetBundleExtensions;
using Tessel::Bundle;
using Tessel::Object;

namespace {

// ResObjContent::Destroy only lets go of such objects instead of unloading them as assets.
bool IsSceneThing(Object* o) {
    return dynamic_cast<Tessel::SceneObject*>(o) || dynamic_cast<Tessel::Component*>(o);
}

/// The loaded object as a bundle, asserted.
Bundle* AsBundle(Object* basicRes) {
    auto* ab = dynamic_cast<Bundle*>(basicRes);
    VLogger::Assert(ab != nullptr, std::string("the loaded object is not a bundle"));
    return ab;
}

bool IsDepended(const std::string& resPath) {
    return ResManager::Instance().resDepender().IsDependedRes(resPath);
}

}  // namespace

// Stores without reporting; an override calls this first and is itself responsible for the report.
void BaseContent::BasicResSet(const std::string&, Object* basicRes, BasicResSetFinished brsCallback) {
    _basicRes = basicRes;
    _brsCallback = std::move(brsCallback);
}

Object* BaseContent::GetObj() {
    return _basicRes.Get();
}

void BaseContent::Destroy() {
    _basicRes = nullptr;
}

// A bundle takes its objects with it when unloaded; anything else is unloaded as a single asset.
void BaseContent::UnloadUObj(Object* uobj) {
    if (!Object::IsAlive(uobj)) return;
    if (auto* ab = dynamic_cast<Bundle*>(uobj)) {
        ab->Unload(true);
        return;
    }
    Tessel::Assets::UnloadAsset(uobj);
}

void BaseContent::DestroyUObj(Object* uobj) {
    if (Object::IsAlive(uobj)) Object::DestroyImmediate(uobj);
}

void BaseContent::Report(bool result) {
    // The member is emptied before the call, so a second report does nothing and a callback that
    // starts a new set does not have its own callback wiped afterwards.
    auto callback = std::exchange(_brsCallback, nullptr);
    if (callback) callback(result);
}

void BaseContent::UnloadAll() {
    if (_ab) _ab->Unload(true);
    _ab = nullptr;
}

void BaseContent::KeepOrUnload(const std::string& resPath) {
    // For a bundle nobody depends on, Unload(false) leaves the taken assets alive and _ab becomes
    // null, so a later UnloadAll has nothing to do. A depended bundle keeps _ab and is unloaded by
    // Destroy.
    if (!IsDepended(resPath) && _ab) {
        _ab->Unload(false);
        _ab = nullptr;
    }
}

void ResObjContent::BasicResSet(const std::string& resPath, Object* basicRes, BasicResSetFinished brsCallback) {
    BaseContent::BasicResSet(resPath, basicRes, std::move(brsCallback));
    Report(true);
}

void ResObjContent::Destroy() {
    if (_basicRes && !IsSceneThing(_basicRes.Get())) UnloadUObj(_basicRes.Get());
    _basicRes = nullptr;
}

void ABContent::BasicResSet(const std::string& resPath, Object* basicRes, BasicResSetFinished brsCallback) {
    BaseContent::BasicResSet(resPath, basicRes, std::move(brsCallback));
    // _ab and _basicRes name the same bundle here: the inherited GetObj hands it out through
    // _basicRes, and Destroy unloads it through _ab.
    _ab = AsBundle(basicRes);
    Report(true);
}

void ABContent::Destroy() {
    UnloadAll();
    _basicRes = nullptr;
}

void ABResObjContent::BasicResSet(const std::string& resPath, Object* basicRes, BasicResSetFinished brsCallback) {
    // The callback may drop the last outside owner, yet KeepOrUnload still uses members after it.
    // This reference holds the content until the function ends, and requires that a shared_ptr
    // owns it.
    const auto keep = shared_from_this();
    BaseContent::BasicResSet(resPath, basicRes, std::move(brsCallback));
    _ab = AsBundle(basicRes);
    if (_ab) _mainAsset = AssetBundleExtensions::GetMainAsset(_ab.Get(), ResVersion::GetMainAssetName(resPath));
    Report(static_cast<bool>(_mainAsset));
    KeepOrUnload(resPath);
}

void ABResObjContent::Destroy() {
    // The asset is destroyed on its own because its bundle may already have been unloaded without
    // it.
    DestroyUObj(_mainAsset.Get());
    UnloadAll();
    _mainAsset = nullptr;
    _basicRes = nullptr;
}

void ABAsyncResObjContent::BasicResSet(const std::string& resPath, Object* basicRes, BasicResSetFinished brsCallback) {
    BaseContent::BasicResSet(resPath, basicRes, std::move(brsCallback));
    _ab = AsBundle(basicRes);
    // The routine owns a share of the content, so the content outlives the wait for the asset.
    auto self = std::static_pointer_cast<ABAsyncResObjContent>(shared_from_this());
    auto handle =
        CoroutineHelper::Instance().StartCoroutine(ResManagerConfig::coroutineName, ABLoadAsync(self, resPath));
    // A first step that ended at once has already forgotten its handle.
    if (handle.running()) _curCoroutine = handle;
}

Tessel::Routine ABAsyncResObjContent::ABLoadAsync(std::shared_ptr<ABAsyncResObjContent> self, std::string resPath) {
    const std::string assetName = ResVersion::GetMainAssetName(resPath);
    Object* loaded = nullptr;
    if (self->_ab) {
        auto request = self->_ab->LoadAssetAsync(assetName);
        co_await *request;
        loaded = request->asset();
    }
    // Cleared before the report: a callback that calls Destroy must find no running load, so that
    // it destroys the main asset instead of stopping the routine it is called from.
    self->_curCoroutine = {};
    self->_mainAsset = loaded;
    if (loaded) {
        self->Report(true);
    } else {
        UpdateLog::Warning("{0}-{1} ABLoadAsync failed, direct use AB mainAsset", resPath, assetName);
        // A second try, straight from the bundle. The report is true if this finds an asset, even
        // though the load by name failed.
        if (self->_ab) self->_mainAsset = AssetBundleExtensions::GetMainAsset(self->_ab.Get(), "");
        self->Report(static_cast<bool>(self->_mainAsset));
    }
    self->KeepOrUnload(resPath);
}

void ABAsyncResObjContent::Destroy() {
    // Dropped first, so nothing that happens below can report any more.
    _brsCallback = nullptr;
    if (_curCoroutine.running()) {
        CoroutineHelper::Instance().StopCoroutine(ResManagerConfig::coroutineName, _curCoroutine);
        _curCoroutine = {};
    } else {
        // Only a finished load has a main asset to destroy; a stopped one has not stored any yet.
        DestroyUObj(_mainAsset.Get());
    }
    UnloadAll();
    _mainAsset = nullptr;
    _basicRes = nullptr;
}

void ABResObjsContent::BasicResSet(const std::string& resPath, Object* basicRes, BasicResSetFinished brsCallback) {
    const auto keep = shared_from_this();
    BaseContent::BasicResSet(resPath, basicRes, std::move(brsCallback));
    _ab = AsBundle(basicRes);
    _objs.clear();
    if (_ab)
        for (Object* o : _ab->LoadAllAssets()) _objs.emplace_back(o);
    // Success means that there was a bundle. One without assets still reports true, and GetObj
    // then returns null.
    Report(static_cast<bool>(_ab));
    KeepOrUnload(resPath);
}

Object* ABResObjsContent::GetObj() {
    return _objs.empty() ? nullptr : _objs.front().Get();
}

void ABResObjsContent::Destroy() {
    for (auto& o : _objs) DestroyUObj(o.Get());
    _objs.clear();
    UnloadAll();
    _basicRes = nullptr;
}

}  // namespace Vesk::VeskEngine::Base
