/*
 * Drives a component through its life: Awake, OnEnable, OnDisable and OnDestroy, plus its
 * routines, delayed calls and messages by name. Refresh compares the wanted state with the _awake
 * and _running flags and makes the calls that are due, so it can be called after any change. The
 * frame loop knows a component only while it runs. Callbacks may disable or destroy the component,
 * so flags are set before each call and checked after it.
 */
#include "engine/scene/Component.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace Detail {
namespace {
// A static inside the function is built at first use, so registration works even during the
// start-up of other static objects.
std::unordered_map<std::type_index, PhaseMask>& Phases() {
    static std::unordered_map<std::type_index, PhaseMask> phases;
    return phases;
}
}  // namespace
void RememberPhases(std::type_index type, PhaseMask phases) {
    Phases()[type] = phases;
}
PhaseMask RememberedPhases(std::type_index type) {
    auto it = Phases().find(type);
    return it == Phases().end() ? 0 : it->second;
}
}  // namespace Detail

namespace {
/// Runs an engine callback of a component; what it raises goes to the console.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}
}  // namespace

Transform* Component::transform() const {
    return _owner ? _owner->transform() : nullptr;
}

void Component::set_enabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Refresh();
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _owner && _owner->activeInHierarchy();
}

void Component::Attach(SceneObject* owner, PhaseMask phases) {
    _owner = owner;
    _phases = phases;
    // No slot is held yet; this must be reset before Refresh, which may register the component at
    // once.
    _slots.fill(-1);
    Refresh();
}

void Component::Refresh() {
    if (destroying() || !_owner) return;
    const bool active = _owner->activeInHierarchy();
    if (active && !_awake) {
        // Set before the call so that a Refresh from within Awake does not run it twice.
        _awake = true;
        Guarded([this] { Awake(); });
        if (destroying()) return;
    }
    const bool run = active && _enabled && _awake && !_owner->destroying();
    if (run && !_running) {
        _running = true;
        Guarded([this] { OnEnable(); });
        // OnEnable may have switched the component off again; the nested Refresh has then already
        // run OnDisable, and registering now would leave a stopped component in the loop.
        if (destroying() || !_running) return;
        FrameLoop::Instance().Register(this);
        if (!_started) FrameLoop::Instance().RequestStart(this);
    } else if (!run && _running) {
        _running = false;
        FrameLoop::Instance().Unregister(this);
        FrameLoop::Instance().CancelStart(this);
        Guarded([this] { OnDisable(); });
    }
    // An object that goes inactive stops the routines of its components.
    if (!active && !_routines.empty()) StopAllRoutines();
}

// Takes the component down in the reverse order of its start: out of the loop, OnDisable, then
// routines and delayed calls, and OnDestroy last. A component that never woke gets no OnDestroy.
void Component::OnDestroyObject() {
    if (_running) {
        _running = false;
        FrameLoop::Instance().Unregister(this);
        FrameLoop::Instance().CancelStart(this);
        Guarded([this] { OnDisable(); });
    }
    StopAllRoutines();
    CancelInvoke();
    if (_awake) Guarded([this] { OnDestroy(); });
    if (_owner && !_owner->destroying()) _owner->Detach(this);
}

// Routines ----------------------------------------------------------------------------------------------

RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroying()) throw DestroyedObjectError("a routine cannot start on a destroyed component");
    return RoutineScheduler::Instance().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    // The handle may outlive its routine, and a routine owned by another component is left alone.
    if (auto state = handle.lock(); state && state->owner == this) RoutineScheduler::Instance().Stop(state);
}

void Component::StopRoutine(const Routine& routine) {
    if (const auto& state = routine.state(); state && state->owner == this) RoutineScheduler::Instance().Stop(state);
}

void Component::StopAllRoutines() {
    // Iterates over a copy, because stopping a routine may lead to ForgetRoutine, which erases
    // from _routines.
    auto routines = _routines;
    for (auto& state : routines) RoutineScheduler::Instance().Stop(state);
}

void Component::AdoptRoutine(const std::shared_ptr<RoutineState>& state) {
    _routines.push_back(state);
}

void Component::ForgetRoutine(RoutineState* state) {
    std::erase_if(_routines, [state](const auto& s) { return s.get() == state; });
}

// Repeating calls ------------------------------------------------------------------------------------------

void Component::Invoke(const std::string& methodName, float delay) {
    // A repeat rate of zero means once: RunInvocations erases the entry when it comes due.
    InvokeRepeating(methodName, delay, 0);
}

void Component::InvokeRepeating(const std::string& methodName, float delay, float repeatRate) {
    if (destroying()) return;
    // The due time is in scaled time, so a time scale of zero holds delayed calls back. A negative
    // delay counts as none.
    _invocations.push_back({methodName, Clock::Instance().time() + std::max(0.0f, delay), repeatRate});
    FrameLoop::Instance().WatchInvocations(this);
}

void Component::CancelInvoke(const std::optional<std::string>& methodName) {
    if (methodName)
        std::erase_if(_invocations, [&](const Invocation& i) { return i.method == *methodName; });
    else
        _invocations.clear();
    if (_invocations.empty()) FrameLoop::Instance().UnwatchInvocations(this);
}

bool Component::IsInvoking(const std::optional<std::string>& methodName) const {
    if (!methodName) return !_invocations.empty();
    return std::any_of(_invocations.begin(), _invocations.end(),
                       [&](const Invocation& i) { return i.method == *methodName; });
}

void Component::RunInvocations(double now) {
    if (!isActiveAndEnabled()) return;
    // Names are gathered first and called afterwards, since a called method may add or cancel
    // invocations and upset the iteration.
    std::vector<std::string> due;
    for (auto it = _invocations.begin(); it != _invocations.end();) {
        if (it->due > now + 1e-6) {
            ++it;
            continue;
        }
        due.push_back(it->method);
        if (it->repeatRate > 0) {
            // Moves on from the due time, not from now, so the rhythm does not drift. An entry
            // fires at most once per run: due at 1.0 with rate 0.5 and now 2.2, it is called once
            // and is next due at 1.5.
            it->due += it->repeatRate;
            ++it;
        } else {
            it = _invocations.erase(it);
        }
    }
    if (_invocations.empty()) FrameLoop::Instance().UnwatchInvocations(this);
    for (const auto& method : due) {
        if (destroying()) return;
        Guarded([&] { ReceiveMessage(method, nullptr); });
    }
}

// Messages -------------------------------------------------------------------------------------------------

bool Component::ReceiveMessage(const std::string& methodName, const Variant* argument) {
    const ClassInfo& cls = GetClass();
    const bool exact = cls.type() == std::type_index(typeid(*this));
    // The cast to void* gives the address of the most derived object, which suits Upcast only if
    // cls describes exactly that type; otherwise the Object base is the starting point.
    void* self = exact ? dynamic_cast<void*>(this) : static_cast<Object*>(this);
    for (const MemberInfo* m : cls.FindAll(methodName)) {
        if (m->kind != MemberKind::Method || !m->message) continue;
        // A method without parameters answers only a message without an argument, and the reverse;
        // the search goes on until one accepts.
        if ((m->arity == 0) != (argument == nullptr)) continue;
        void* asOwner = cls.Upcast(self, *m->owner);
        if (asOwner && m->message(asOwner, argument)) return true;
    }
    return false;
}

}  // namespace Tessel
