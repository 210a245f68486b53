/*
 * Loads a bundle, then the first scene in it, and later undoes both in reverse order. StartLoad
 * asks the resource manager for the bundle, SceneABLoadOK receives it and starts the SceneLoad
 * routine, and SceneUnload removes the scene before the bundle is given back. _loadState tells
 * Cancel how far this has come. Where a step cannot be withdrawn, Cancel only sets _isCancel, and
 * the step cleans up and reports when it ends.
 */
#include "world/map/LoadSceneItem.h"

#include <exception>
#include <ranges>
#include <vector>

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/assets/Bundle.h"
#include "engine/foundation/Format.h"
#include "engine/scene/Scene.h"
#include "resources/LoadParam.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"

namespace Vesk::VeskEngine::Game {

using Base::LoadFinished;
using Base::ResManager;
using Base::VLogger;
using Tessel::Format;

namespace {

/// "maps/Town.scene" names the scene "Town".
std::string SceneNameOf(const std::string& scenePath) {
    const auto slash = scenePath.rfind('/');
    std::string name = slash == std::string::npos ? scenePath : scenePath.substr(slash + 1);
    constexpr std::string_view extension = ".scene";
    // For "Town.scene", 10 characters less 6 leaves "Town". A name that is just ".scene" is kept,
    // as cutting it would leave an empty name.
    if (name.size() > extension.size() && name.ends_with(extension)) name.resize(name.size() - extension.size());
    return name;
}

/// The newest loaded scene of that name: the one a load just made.
Tessel::Scene* NewestScene(const std::string& name) {
    const auto& scenes = Tessel::SceneManager::Instance().scenes();
    // Searched from the end because scenes of the same name can be loaded side by side; one that
    // is still loading is passed over.
    for (Tessel::Scene* scene : std::views::reverse(scenes))
        if (scene->name() == name && scene->isLoaded()) return scene;
    return nullptr;
}

}  // namespace

bool LoadSceneItem::SetCacheMode(bool state) {
    // The mode is shared by all items and read again when a bundle is given back, so a change also
    // affects bundles that are already loaded.
    _useCacheMode = state;
    return _useCacheMode;
}

bool LoadSceneItem::PreloadSceneItem(const std::string& path) {
    if (_useCacheMode) ResManager::Instance().PreLoadRes(path);
    return _useCacheMode;
}

LoadSceneItem::LoadSceneItem(std::string path, Success success, Action fail)
    : _path(std::move(path)), _success(std::move(success)), _fail(std::move(fail)) {}

Tessel::Object* LoadSceneItem::GetRes() const {
    return _item ? _item->res() : nullptr;
}

void LoadSceneItem::StartLoad() {
    if (_isDispose || _loading) return;
    _loading = true;
    // _loadState never returns to LS_NONE, so an item that has failed or been unloaded cannot load
    // again; a new item is needed.
    if (_loadState != LoadSate::LS_NONE) return;
    _loadState = LoadSate::LS_LOADINGAB;
    auto param = Base::LoadParam::ABLoadParam(_path, LoadFinished(shared_from_this(), &LoadSceneItem::SceneABLoadOK));
    param->isNeedCache = _useCacheMode;
    ResManager::Instance().LoadRes(param);
}

// Undoes one successful load: the reference goes first, then the item itself is destroyed unless
// cache mode keeps it. Null is accepted.
void LoadSceneItem::GiveBack(const std::shared_ptr<Base::ResItem>& item) const {
    if (!item) return;
    item->ReleaseRef();
    if (!_useCacheMode) item->Destroy();
}

void LoadSceneItem::SceneABLoadOK(const Base::LoadResult& lr) {
    // Cancel could not withdraw the request, so the bundle arrives unwanted. It is given back at
    // once, and true is reported because no scene was loaded.
    if (_isCancel) {
        _sceneName.reset();
        _path.clear();
        _loadState = LoadSate::LS_NOLOAD;
        GiveBack(lr.item);
        ReportUnload(true);
        return;
    }
    if (!lr.item) {
        VLogger::Warning(Format("{0} SceneABLoad Failed, item is null", {_path}));
        _loadState = LoadSate::LS_NOLOAD;
        Fail();
        return;
    }
    auto* bundle = dynamic_cast<Tessel::Bundle*>(lr.item->res());
    // A resource that is no bundle gives an empty list and so fails in the same way as a bundle
    // without scenes.
    const std::vector<std::string> scenes = bundle ? bundle->GetAllScenePaths() : std::vector<std::string>{};
    if (scenes.empty()) {
        _loadState = LoadSate::LS_NOLOAD;
        // _item is not set yet, so LetBundleGo would find nothing; the reference is given back
        // from the result directly.
        GiveBack(lr.item);
        VLogger::Warning(Format("{0} sceneNames is empty!", {_path}));
        Fail();
        return;
    }
    _item = lr.item;
    VLogger::Assert(scenes.size() == 1, Format("{0} holds {1} scenes; the first is loaded", {_path, scenes.size()}));
    _sceneName = SceneNameOf(scenes.front());
    Base::CoroutineHelper::Instance().StartCoroutine(SceneLoad(shared_from_this()));
}

// The flags are reset before the callback, so its receiver sees a finished item. After Dispose
// _fail is empty and nothing is called.
void LoadSceneItem::Fail() {
    _loading = false;
    _ok = false;
    _sceneName.reset();
    if (_fail) _fail();
}

// The shared_ptr parameter lives in the routine's frame and keeps the item alive while it waits,
// even if its owner lets go.
Tessel::Routine LoadSceneItem::SceneLoad(std::shared_ptr<LoadSceneItem> self) {
    self->_loadState = LoadSate::LS_LOADINGSCENE;
    const std::string name = self->_sceneName.value_or("");
    std::shared_ptr<Tessel::AsyncOperation> ao;
    try {
        ao = Tessel::SceneManager::Instance().LoadSceneAsync(name, Tessel::LoadSceneMode::Additive);
    } catch (const std::exception& e) {
        VLogger::Error(Format("load {0} failed ({1})", {name, e.what()}));
    }
    // Covers both an exception from LoadSceneAsync and a null result.
    if (!ao) {
        VLogger::Warning(Format("{0} LoadSceneAsync Failed, ao is null", {name}));
        self->SceneLoadFailed();
        co_return;
    }
    co_await *ao;
    if (!ao->isDone()) {
        VLogger::Warning(Format("{0} LoadSceneAsync Failed, ao not done", {name}));
        self->SceneLoadFailed();
        co_return;
    }
    // The engine completes a load it could not carry out too, with no scene made.
    Tessel::Scene* scene = NewestScene(name);
    if (!scene) {
        VLogger::Warning(Format("{0} LoadSceneAsync Failed, scene is not loaded", {name}));
        self->SceneLoadFailed();
        co_return;
    }
    // Stored before the cancel check, because SceneUnload takes the scene to unload from here.
    self->_scene = scene;
    self->_loadState = LoadSate::LS_NOLOAD;
    // Cancel came while the scene was loading. The finished scene is unloaded straight away
    // without a success callback, and SceneUnload makes the report.
    if (self->_isCancel) {
        self->_loadState = LoadSate::LS_UNLOADINGSCENE;
        Base::CoroutineHelper::Instance().StartCoroutine(SceneUnload(self));
        co_return;
    }
    self->_loading = false;
    self->_ok = true;
    if (self->_success) self->_success(self->GetRes());
}

void LoadSceneItem::SceneLoadFailed() {
    // Set before Fail, so that a Dispose made inside the fail callback finds nothing to unload and
    // reports at once.
    _loadState = LoadSate::LS_NOLOAD;
    LetBundleGo();
    Fail();
    // A cancelled item still owes its unload report, and no SceneUnload will run to make it.
    if (_isCancel) ReportUnload(false);
}

Tessel::Routine LoadSceneItem::SceneUnload(std::shared_ptr<LoadSceneItem> self) {
    self->_loadState = LoadSate::LS_UNLOADINGSCENE;
    const std::string name = self->_sceneName.value_or("");
    std::shared_ptr<Tessel::AsyncOperation> ao;
    if (Tessel::Scene* scene = self->_scene.Get()) ao = Tessel::SceneManager::Instance().UnloadSceneAsync(scene);
    if (ao) co_await *ao;
    self->_loadState = LoadSate::LS_NOLOAD;
    // Without a scene or an operation ao stays null, which counts as a failed unload. The bundle
    // is given back and the result reported all the same.
    const bool result = ao && ao->isDone();
    if (!result) {
        VLogger::Error(Format("异步卸载出错 {0}", {name}));
        VLogger::Error(Format("unload {0} failed", {name}));
    }
    self->_scene = nullptr;
    self->_sceneName.reset();
    self->LetBundleGo();
    self->ReportUnload(result);
}

void LoadSceneItem::LetBundleGo() {
    // Emptying the member first makes a second call do nothing, so the reference is not released
    // twice.
    auto item = std::move(_item);
    _item = nullptr;
    GiveBack(item);
}

void LoadSceneItem::ReportUnload(bool result) {
    // Taken out before the call, so one callback cannot run twice, and a new one set by a Dispose
    // inside it is not wiped afterwards.
    auto callback = std::move(_unloadScene);
    _unloadScene = nullptr;
    if (callback) callback(result);
}

void LoadSceneItem::SetSceneActiveState(bool /*state*/) {
    if (!_sceneName) return;
    // Before _scene is set, the name may find a scene that is still loading; the isLoaded check
    // below refuses it with an error.
    Tessel::Scene* scene = _scene ? _scene.Get() : Tessel::SceneManager::Instance().GetSceneByName(*_sceneName);
    if (!scene || !scene->isLoaded()) {
        VLogger::Error(Format("{0} is not valid", {*_sceneName}));
        return;
    }
    Tessel::SceneManager::Instance().SetActiveScene(scene);
}

void LoadSceneItem::Dispose(UnloadAction unloadCB) {
    _unloadScene = std::move(unloadCB);
    if (_isDispose) {
        ReportUnload(true);
        return;
    }
    // Marked first: an unload reported inside Cancel may make its receiver dispose again.
    _isDispose = true;
    // Dropped before Cancel, so that a load still running ends without reaching either callback.
    _success = nullptr;
    _fail = nullptr;
    Cancel();
}

void LoadSceneItem::Cancel() {
    switch (_loadState) {
        case LoadSate::LS_UNLOADINGSCENE:
            break;  // the running unload reports
        case LoadSate::LS_LOADINGSCENE:
            _isCancel = true;
            break;
        case LoadSate::LS_LOADINGAB:
            _isCancel = true;
            // A count above 0 means the request was still waiting and has been withdrawn, so
            // SceneABLoadOK will not come and the report is made here. Otherwise SceneABLoadOK
            // sees _isCancel and reports.
            if (ResManager::Instance().CancelLoadResOnWaitTask(
                    _path, LoadFinished(shared_from_this(), &LoadSceneItem::SceneABLoadOK)) > 0) {
                _loadState = LoadSate::LS_NOLOAD;
                ReportUnload(true);
            }
            break;
        case LoadSate::LS_NONE:
        case LoadSate::LS_NOLOAD:
            // In these two states _ok tells whether a scene is loaded. It is false before a start,
            // after a failure and after an unload, when there is nothing to undo and true is
            // reported at once.
            if (!_ok) {
                ReportUnload(true);
            } else {
                _ok = false;
                Base::CoroutineHelper::Instance().StartCoroutine(SceneUnload(shared_from_this()));
            }
            break;
    }
}

}  // namespace Vesk::VeskEngine::Game
