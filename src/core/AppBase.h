#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {

/// A service that runs in the frame phases of the application base. Every operation does nothing
/// unless overridden.
class CAppModule {
public:
    virtual ~CAppModule() = default;
    virtual void Init() {}
    virtual void Destroy() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
};

/// The base of the game's main component: turns the engine's callbacks into a fixed set of
/// operations for subclasses, and owns the module list. Each phase calls its modules in the order
/// they were added; a module added during a pass is first called in the next pass of that phase.
/// The teardown runs once, on quit or on destruction, whichever comes first, and calls the
/// modules in reverse order. The passes catch nothing: an error leaves the pass for that frame.
/// Main thread only.
class AppBase : public Tessel::Component {
public:
    using ModuleList = std::vector<std::shared_ptr<CAppModule>>;

    virtual void AwakeProc() {}
    virtual void StartProc() {}
    virtual void OnLowMemoryProc() {}
    virtual void OnApplicationFocusProc(bool /*focus*/) {}
    virtual void OnApplicationPauseProc(bool /*pause*/) {}
    /// Tears down (once) and then releases the logger, which closes the log file.
    virtual void OnApplicationQuitProc();
    /// Every module's Destroy, last registered first; then the lists are emptied.
    virtual void Destroy();

    /// Registers the module for the chosen phases (in this order of flags: update, late, fixed).
    /// A second registration of the same module logs a failed assertion and registers it again.
    void AddModule(const std::shared_ptr<CAppModule>& module, bool needUpdate, bool needLateUpdate,
                   bool needFixedUpdate);
    /// Takes the module's first occurrence out of every list; not for use during a pass.
    void RemoveModule(const std::shared_ptr<CAppModule>& module);
    static bool IsModuleAlreadyExist(const ModuleList& list, const std::shared_ptr<CAppModule>& module);

    const ModuleList& allModules() const { return _allModules; }
    const ModuleList& updateModules() const { return _updateModules; }
    const ModuleList& fixedUpdateModules() const { return _fixedUpdateModules; }
    const ModuleList& lateUpdateModules() const { return _lateUpdateModules; }
    bool isDestroy() const { return _isDestroy; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnLowMemory() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static void Pass(const ModuleList& list, void (CAppModule::*phase)());

    ModuleList _allModules, _updateModules, _fixedUpdateModules, _lateUpdateModules;
    bool _isDestroy = false;
};

void DescribeAppBase(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
