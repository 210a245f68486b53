/*
 * Keeps the application's modules in four lists, one of all modules and one for each frame phase,
 * and runs the phase lists from the engine's callbacks. The other callbacks go straight to the
 * overridable Proc operations. Quit and destruction both lead to Destroy, and _isDestroy, which
 * they share, lets only the first of them do the work.
 */
#include "core/AppBase.h"

#include <algorithm>
#include <ranges>

#include "base/VLogger.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::Base {

void AppBase::AddModule(const std::shared_ptr<CAppModule>& module, bool needUpdate, bool needLateUpdate,
                        bool needFixedUpdate) {
    // Must come before the push, or the module would always find itself. It only logs; the
    // registration goes on.
    VLogger::Assert(!IsModuleAlreadyExist(_allModules, module));
    _allModules.push_back(module);
    if (needUpdate) _updateModules.push_back(module);
    if (needLateUpdate) _lateUpdateModules.push_back(module);
    if (needFixedUpdate) _fixedUpdateModules.push_back(module);
}

// Matches by pointer, not by content. A module registered twice stays registered once after one
// call.
void AppBase::RemoveModule(const std::shared_ptr<CAppModule>& module) {
    for (ModuleList* list : {&_allModules, &_updateModules, &_fixedUpdateModules, &_lateUpdateModules})
        if (auto it = std::ranges::find(*list, module); it != list->end()) list->erase(it);
}

bool AppBase::IsModuleAlreadyExist(const ModuleList& list, const std::shared_ptr<CAppModule>& module) {
    return std::ranges::find(list, module) != list.end();
}

void AppBase::Pass(const ModuleList& list, void (CAppModule::*phase)()) {
    // The count is taken first: a module added by a module of this pass waits for the next one.
    const std::size_t count = list.size();
    // The second bound covers a list that shrinks during the pass: if the first of 3 modules
    // causes Destroy, the list is empty and the loop stops at i = 1.
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): holds the module while its phase may remove it
        const std::shared_ptr<CAppModule> module = list[i];
        ((*module).*phase)();
    }
}

// Does not set _isDestroy; the callers do so afterwards. Clearing the lists drops this object's
// shares, so a module lives on only while someone else holds it.
void AppBase::Destroy() {
    for (const auto& module : std::views::reverse(_allModules)) module->Destroy();
    _allModules.clear();
    _updateModules.clear();
    _fixedUpdateModules.clear();
    _lateUpdateModules.clear();
}

void AppBase::OnApplicationQuitProc() {
    VLogger::Info("OnApplicationQuit");
    if (!_isDestroy) {
        Destroy();
        _isDestroy = true;
    }
    // Stands outside the check, so it also runs when the teardown was done earlier, and comes last
    // so that modules can still log in their Destroy.
    VLogger::Release();
}

void AppBase::Awake() {
    AwakeProc();
}
void AppBase::Start() {
    StartProc();
}
void AppBase::Update() {
    Pass(_updateModules, &CAppModule::Update);
}
void AppBase::FixedUpdate() {
    Pass(_fixedUpdateModules, &CAppModule::FixedUpdate);
}
void AppBase::LateUpdate() {
    Pass(_lateUpdateModules, &CAppModule::LateUpdate);
}
void AppBase::OnLowMemory() {
    OnLowMemoryProc();
}
void AppBase::OnApplicationFocus(bool focus) {
    OnApplicationFocusProc(focus);
}
void AppBase::OnApplicationPause(bool pause) {
    OnApplicationPauseProc(pause);
}
void AppBase::OnApplicationQuit() {
    OnApplicationQuitProc();
}

void AppBase::OnDestroy() {
    VLogger::Info("OnDestroy");
    if (_isDestroy) return;
    Destroy();
    _isDestroy = true;
}

void DescribeAppBase(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<AppBase>(types, "Vesk.VeskEngine.Base.AppBase").Base<Tessel::Component>();
}

}  // namespace Vesk::VeskEngine::Base
