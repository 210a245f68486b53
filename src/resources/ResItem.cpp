/*
 * Implements the counted resource item and the helper that holds an item during an upgrade of its
 * content. Counting calls run down the whole dependency tree, so a bundle stays referenced as long
 * as anything built on it is. ResSet picks a content class, lets it build from the loaded object,
 * and ContentSetFinished then reports to the requester. Destroy ends the item whatever its count
 * is.
 */
#include "resources/ResItem.h"

#include "base/TimeHelper.h"
#include "base/VLogger.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Bundle.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

namespace {

/// The loaded object of a set that built no content: a bundle goes with its objects, an asset alone.
void ReleaseLoaded(Tessel::Object* obj) {
    if (!Tessel::Object::IsAlive(obj)) return;
    if (auto* ab = dynamic_cast<Tessel::Bundle*>(obj)) {
        ab->Unload(true);
    } else if (!dynamic_cast<Tessel::SceneObject*>(obj) && !dynamic_cast<Tessel::Component*>(obj)) {
        // Scene objects and components are left alone; other assets are unloaded one by one.
        Tessel::Assets::UnloadAsset(obj);
    }
}

}  // namespace

void ResItem::AddRef() {
    ++_refCount;
    // A dependency reached by two routes is counted twice: if A needs B and C, and both need D,
    // one AddRef on A adds 2 to D. ReleaseRef walks the same routes, so the counts balance only
    // while the lists stay unchanged.
    for (const auto& d : _dependedResItems) d->AddRef();
}

void ResItem::ReleaseRef() {
    --_refCount;
    for (const auto& d : _dependedResItems) d->ReleaseRef();
}

void ResItem::RequestUse() {
    ++_refCount;
    _requestTime = TimeHelper::curRealtime();
    for (const auto& d : _dependedResItems) d->RequestUse();
}

void ResItem::UpdateRequestTime() {
    _requestTime = TimeHelper::curRealtime();
    for (const auto& d : _dependedResItems) d->UpdateRequestTime();
}

void ResItem::SetDependedResItems(std::vector<std::shared_ptr<ResItem>> dependedResItems) {
    _dependedResItems = std::move(dependedResItems);
    // This reference is the item's own, on top of those passed down from its users, and Destroy
    // gives it back. References taken on the item before this call were not passed to these
    // dependencies, yet their release would be, so set the list before users are counted.
    for (const auto& d : _dependedResItems) d->AddRef();
}

void ResItem::ResSet(Tessel::Object* obj, std::shared_ptr<ResSetParam> rsParam, ResSetFinished onResSetted) {
    if (_content) {
        _content->UpdateStop();
        _content = nullptr;
    }
    _rsParam = std::move(rsParam);
    _onResSetted = std::move(onResSetted);
    // Copied because the parameter may be released by a completion that arrives while the path is
    // still in use.
    const std::string path = _rsParam->resPath;
    switch (_rsParam->ricType) {
        case RIContentType::RICT_RESOBJ:
            _content = std::make_shared<ResObjContent>();
            break;
        case RIContentType::RICT_AB:
            _content = std::make_shared<ABContent>();
            break;
        case RIContentType::RICT_AB_RESOBJ:
            _content = std::make_shared<ABResObjContent>();
            break;
        case RIContentType::RICT_AB_ASYNC_RESOBJ:
            _content = std::make_shared<ABAsyncResObjContent>();
            break;
        default:
            UpdateLog::Error("ResSet({0}) ricType({1}, {2}) Error", path, _rsParam->ricType, _rsParam->isUpRICTypeLoad);
            break;
    }
    if (_content) {
        // The local reference keeps the content alive if the completion, which may come inside
        // this call, replaces or destroys `_content`.
        const auto content = _content;
        // Captured weakly, so a pending build does not keep the item alive; if the item is gone,
        // the result is dropped.
        content->BasicResSet(path, obj, BasicResSetFinished::FromLambda([weak = weak_from_this()](bool result) {
                                 if (auto self = weak.lock()) self->ContentSetFinished(result);
                             }));
        return;
    }
    UpdateLog::Error("{0} _content is null, delete load resource", path);
    ReleaseLoaded(obj);
    ContentSetFinished(false);
}

void ResItem::ContentSetFinished(bool setResult) {
    // Taken first: the callback may start another set of this item.
    auto param = std::exchange(_rsParam, nullptr);
    auto finished = std::exchange(_onResSetted, nullptr);
    if (!setResult && param) {
        param->resItem = nullptr;
        // A fresh item whose set failed is handed to nobody: its bundle goes now rather than never.
        if (!param->isUpRICTypeLoad && _content) std::exchange(_content, nullptr)->Destroy();
    }
    VLogger::Assert(static_cast<bool>(finished), std::string("ContentSetFinished without a callback"));
    if (finished) finished(param);
}

void ResItem::Destroy() {
    if (std::exchange(_destroyed, true)) return;
    // A set in progress never reports now; its parameter would keep this item alive.
    _rsParam = nullptr;
    _onResSetted = nullptr;
    // Gives back only the reference from SetDependedResItems. The list itself stays, so users who
    // release later still reach the dependencies.
    for (const auto& d : _dependedResItems) d->ReleaseRef();
    if (_content) {
        const auto content = std::exchange(_content, nullptr);
        content->Destroy();
    }
}

void ResItem::ReleaseDestroy() {
    // Counts on a copy, since each ReleaseRef lowers `_refCount`. From a count of 2, each listed
    // dependency loses 2 here and 1 more in Destroy; at 0 or below the loop is skipped.
    for (int count = _refCount; count > 0; --count) ReleaseRef();
    Destroy();
}

ResUpRICTLoadHelper& ResUpRICTLoadHelper::Instance() {
    static ResUpRICTLoadHelper instance;
    return instance;
}

void ResUpRICTLoadHelper::AddUpRICTLoadTask(const std::string& resPath, const std::shared_ptr<ResItem>& curRI) {
    // A second task for the path takes no reference, because one EndUpRICTLoadTask releases just
    // one.
    if (upRICTLoadData.contains(resPath)) return;
    curRI->AddRef();
    upRICTLoadData.emplace(resPath, curRI);
}

void ResUpRICTLoadHelper::EndUpRICTLoadTask(const std::string& resPath) {
    const auto it = upRICTLoadData.find(resPath);
    if (it == upRICTLoadData.end()) return;
    // Keeps the item alive after its entry is erased, until the release is done.
    const auto item = it->second;
    upRICTLoadData.erase(it);
    item->ReleaseRef();
}

}  // namespace Vesk::VeskEngine::Base
