/*
 * Loads one resource by path, hands the result to a success callback and later gives back what it
 * took. StartLoad sends the request through _startLoad, which the UI and texture kinds replace
 * with their own load parameters; OK receives the answer and _OK turns it into what the caller
 * gets. Dispose ends the item for good by cancelling a pending load or releasing a held result.
 * Loads and cancels use shared_from_this, so a shared_ptr must own the item.
 */
#include "world/load/LoadGoItem.h"

#include <exception>

#include "base/VLogger.h"
#include "engine/assets/Template.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "resources/LoadParam.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"

namespace Vesk::VeskEngine::Game {

using Base::LoadFinished;
using Base::LoadParam;
using Base::ResManager;
using Base::VLogger;

LoadGoItem::LoadGoItem(std::string path, Success success, Action fail, Action dispose)
    : _path(std::move(path)), _success(std::move(success)), _fail(std::move(fail)), _dispose(std::move(dispose)) {}

void LoadGoItem::StartLoad() {
    // A held result (a cached resource answers inside the first call) would otherwise be replaced,
    // and its copy and reference never given back.
    if (_isDispose || _loading || _ok) return;
    // Set before the request because the answer may come inside the call: OK clears the flag, and
    // setting it afterwards would leave the item loading for ever.
    _loading = true;
    _startLoad();
}

void LoadGoItem::_startLoad() {
    ResManager::Instance().LoadRes(_path, LoadFinished(shared_from_this(), &LoadGoItem::OK), {},
                                   Base::LoadPriority::Normal);
}

void LoadUIItem::_startLoad() {
    ResManager::Instance().LoadRes(
        LoadParam::UINormalLoadParam(_path, LoadFinished(shared_from_this(), &LoadGoItem::OK)));
}

void LoadTextureItem::_startLoad() {
    ResManager::Instance().LoadRes(
        LoadParam::UINormalLoadParam(_path, LoadFinished(shared_from_this(), &LoadGoItem::OK)));
}

Tessel::Object* LoadGoItem::GetRes() const {
    return _item ? _item->res() : nullptr;
}

void LoadGoItem::OK(const Base::LoadResult& result) {
    _loading = false;
    if (result.item) {
        _ok = true;
        _item = result.item;
        _OK();
    } else {
        // With both flags false after a failure, StartLoad may be called again.
        _ok = false;
        if (_fail) _fail();
    }
}

void LoadGoItem::_OK() {
    Tessel::Object* res = GetRes();
    Tessel::SceneObject* copy = nullptr;
    // Only a template makes a scene object; other assets are not copied, since nothing would keep the copy.
    if (auto* tpl = dynamic_cast<Tessel::Template*>(res))
        copy = tpl->Instantiate();
    else if (auto* go = dynamic_cast<Tessel::SceneObject*>(res))
        copy = Tessel::SceneObject::Instantiate(go);
    // The copy is stored before the callback so that Destroy can find it. For a resource that is
    // neither a template nor a scene object, the callback still runs, with null.
    _go = copy;
    if (_success) _success(copy);
}

void LoadTextureItem::_OK() {
    _go = nullptr;
    // The texture is passed on itself, not copied, so Destroy has no object to remove and only
    // releases the item's reference. A resource of another type gives null.
    if (_success) _success(dynamic_cast<Tessel::Texture*>(GetRes()));
}

void LoadGoItem::Cancel() {
    if (!_loading) return;
    _loading = false;
    // Path and callback are the same as those _startLoad passed.
    ResManager::Instance().CancelLoadRes(_path, LoadFinished(shared_from_this(), &LoadGoItem::OK));
}

void LoadGoItem::Destroy() {
    if (!_ok) return;
    _ok = false;
    // Get gives null when the copy is already gone, for instance with its scene; the reference on
    // the item is still released below.
    if (auto* go = _go.Get()) Tessel::Object::Destroy(go);
    _go = nullptr;
    VLogger::Assert(_item != nullptr, std::string("LoadGoItem Destroy without an item"));
    if (_item) {
        auto item = std::move(_item);
        _item = nullptr;
        item->ReleaseRef();
    }
}

void LoadGoItem::Dispose() {
    if (_isDispose) return;
    // At most one of these two does any work, since an item is either loading or holding a result.
    Cancel();
    Destroy();
    if (_dispose) {
        try {
            _dispose();
        } catch (const std::exception& e) {
            // The exception is only logged, so the delegates below are still dropped, along with
            // whatever they captured.
            VLogger::Error(Tessel::Format("[LoadGoItem] dispose op error({0}", {e.what()}));
        }
    }
    _success = nullptr;
    _fail = nullptr;
    _dispose = nullptr;
    _isDispose = true;
}

void DescribeLoadGoItem(Tessel::TypeRegistry& types) {
    using S = LoadGoItem::Success;
    using A = LoadGoItem::Action;
    // Cancel and Destroy are not registered, so callers through reflection reach them by way of
    // Dispose.
    types.Class<LoadGoItem>("Vesk.VeskEngine.Game.LoadGoItem")
        .Constructor<std::string, S, A, A>()
        .Method<&LoadGoItem::GetRes>("GetRes")
        .Method<&LoadGoItem::StartLoad>("StartLoad")
        .Method<&LoadGoItem::Dispose>("Dispose");
    types.Class<LoadUIItem>("Vesk.VeskEngine.Game.LoadUIItem").Base<LoadGoItem>().Constructor<std::string, S, A, A>();
    types.Class<LoadTextureItem>("Vesk.VeskEngine.Game.LoadTextureItem")
        .Base<LoadGoItem>()
        .Constructor<std::string, S, A, A>();
}

}  // namespace Vesk::VeskEngine::Game
