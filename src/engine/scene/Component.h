#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/reflect/Object.h"
#include "engine/reflect/Variant.h"
#include "engine/scene/ObjectHeap.h"
#include "engine/scene/Routine.h"

namespace Tessel {

class SceneObject;
class Transform;

/// The phases a component can take part in; the frame loop visits a component only in the phases
/// its class overrides, and only while it is enabled and its object active.
enum class Phase : std::uint8_t { Update, FixedUpdate, LateUpdate, Focus, Pause, LowMemory, Quit, Count };
using PhaseMask = std::uint32_t;

/// A piece of behaviour on a scene object. The engine calls, in this order over its life: Awake
/// (when it is added to an active object, or when its object first becomes active), OnEnable,
/// Start (before its first update), then every frame FixedUpdate, Update and LateUpdate, and at the
/// end OnDisable and OnDestroy. Override only what the component needs. Main thread only.
class Component : public Object {
public:
    TESSEL_OBJECT_HEAP

    SceneObject* sceneObject() const { return _owner; }
    Transform* transform() const;

    bool enabled() const { return _enabled; }
    void set_enabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focus*/) {}
    virtual void OnApplicationPause(bool /*pause*/) {}
    virtual void OnLowMemory() {}
    virtual void OnApplicationQuit() {}

    /// Runs the routine's first step now and the rest in later frames; it ends with the component.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutine(const Routine& routine);
    void StopAllRoutines();
    std::size_t routineCount() const { return _routines.size(); }

    /// Calls the named method (a described method of no argument) after `delay` seconds, and then
    /// every `repeatRate` seconds when that is above 0.
    void Invoke(const std::string& methodName, float delay);
    void InvokeRepeating(const std::string& methodName, float delay, float repeatRate);
    /// Cancels the named repeating calls, or all of them for none.
    void CancelInvoke(const std::optional<std::string>& methodName = std::nullopt);
    bool IsInvoking(const std::optional<std::string>& methodName = std::nullopt) const;

    /// Calls the described method of that name with the argument when this component's class has
    /// one; returns whether it did.
    bool ReceiveMessage(const std::string& methodName, const Variant* argument);

    // What the engine keeps for the component; not for other uses.
    PhaseMask phases() const { return _phases; }
    void AdoptRoutine(const std::shared_ptr<RoutineState>& state);
    void ForgetRoutine(RoutineState* state);

protected:
    void OnDestroyObject() override;

private:
    friend class SceneObject;
    friend class FrameLoop;

    struct Invocation {
        std::string method;
        double due;
        float repeatRate;
    };

    void Attach(SceneObject* owner, PhaseMask phases);
    /// Brings the component in line with whether it should run now: awake, enabled, in the loop.
    void Refresh();
    void RunInvocations(double now);

    SceneObject* _owner = nullptr;
    PhaseMask _phases = 0;
    std::array<std::int32_t, static_cast<std::size_t>(Phase::Count)> _slots{};
    std::vector<std::shared_ptr<RoutineState>> _routines;
    std::vector<Invocation> _invocations;
    std::int32_t _startSlot = -1, _invokeSlot = -1;
    bool _enabled = true, _awake = false, _running = false, _started = false;
};

namespace Detail {
/// The phases that T overrides, found at compile time.
template <class T>
constexpr PhaseMask PhasesOf() {
    PhaseMask m = 0;
    auto bit = [](Phase p) { return PhaseMask{1} << static_cast<unsigned>(p); };
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= bit(Phase::Update);
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= bit(Phase::FixedUpdate);
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= bit(Phase::LateUpdate);
    if (!std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>) m |= bit(Phase::Focus);
    if (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>) m |= bit(Phase::Pause);
    if (!std::is_same_v<decltype(&T::OnLowMemory), void (Component::*)()>) m |= bit(Phase::LowMemory);
    if (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>) m |= bit(Phase::Quit);
    return m;
}
/// Remembers the phases of each component class for adding it by name.
void RememberPhases(std::type_index type, PhaseMask phases);
PhaseMask RememberedPhases(std::type_index type);
}  // namespace Detail

}  // namespace Tessel
