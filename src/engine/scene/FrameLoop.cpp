/*
 * Runs the engine's frames over lists of raw component pointers. Each component stores its own
 * index in the lists it is in, so it can be taken out by writing null there, even while the list
 * is being walked. The holes are squeezed out when no walk is on that list, and the stored indices
 * are rewritten with them. RunFrame drives the clock, hooks, starts, phase walks and routines in a
 * fixed order; Quit sets a flag that Run reads between frames.
 */
#include "engine/scene/FrameLoop.h"

#include <algorithm>

#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/Scene.h"

namespace Tessel {

namespace {
constexpr PhaseMask Bit(Phase p) {
    return PhaseMask{1} << static_cast<unsigned>(p);
}
constexpr std::size_t Index(Phase p) {
    return static_cast<std::size_t>(p);
}

// Keeps a std::exception thrown by one callback from ending the walk it is part of.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}
}  // namespace

void ReportException(const std::exception& e) {
    Console::Instance().Log(LogKind::Exception, e.what());
}

FrameLoop& FrameLoop::Instance() {
    static FrameLoop loop;
    return loop;
}

void FrameLoop::Register(Component* c) {
    for (std::size_t p = 0; p < Index(Phase::Count); ++p) {
        // A slot of 0 or more means the component is already in that list, so registering twice
        // adds nothing.
        if (!(c->_phases & Bit(static_cast<Phase>(p))) || c->_slots[p] >= 0) continue;
        c->_slots[p] = static_cast<std::int32_t>(_lists[p].size());
        _lists[p].push_back(c);
    }
}

void FrameLoop::Unregister(Component* c) {
    for (std::size_t p = 0; p < Index(Phase::Count); ++p) {
        if (c->_slots[p] < 0) continue;
        // The list keeps its length here: a walk in progress holds an index into it, and erasing
        // would shift the entries it has yet to reach.
        _lists[p][static_cast<std::size_t>(c->_slots[p])] = nullptr;
        c->_slots[p] = -1;
        _holes[p] = true;
    }
}

void FrameLoop::RequestStart(Component* c) {
    if (c->_startSlot >= 0) return;
    c->_startSlot = static_cast<std::int32_t>(_starting.size());
    _starting.push_back(c);
}

void FrameLoop::CancelStart(Component* c) {
    if (c->_startSlot < 0) return;
    _starting[static_cast<std::size_t>(c->_startSlot)] = nullptr;
    c->_startSlot = -1;
}

void FrameLoop::WatchInvocations(Component* c) {
    if (c->_invokeSlot >= 0) return;
    c->_invokeSlot = static_cast<std::int32_t>(_invoking.size());
    _invoking.push_back(c);
}

void FrameLoop::UnwatchInvocations(Component* c) {
    if (c->_invokeSlot < 0) return;
    _invoking[static_cast<std::size_t>(c->_invokeSlot)] = nullptr;
    c->_invokeSlot = -1;
}

// The walking mark is a count, as a callback may start another walk of the same phase; the list is
// compacted when the outermost one ends. [A, null, C] becomes [A, C], and C's slot goes from 2 to
// 1.
void FrameLoop::Compact(Phase phase) {
    const std::size_t p = Index(phase);
    if (!_holes[p] || _walking[p]) return;
    auto& list = _lists[p];
    std::size_t out = 0;
    for (Component* c : list) {
        if (!c) continue;
        c->_slots[p] = static_cast<std::int32_t>(out);
        list[out++] = c;
    }
    list.resize(out);
    _holes[p] = false;
}

template <class Call>
void FrameLoop::Walk(Phase phase, Call&& call) {
    const std::size_t p = Index(phase);
    ++_walking[p];
    // Components added during the walk wait for the next one.
    const std::size_t count = _lists[p].size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _lists[p][i];
        if (!c) continue;
        Guarded([&] { call(c); });
    }
    --_walking[p];
    Compact(phase);
}

// Counts entries rather than taking the list's size, which includes holes not yet compacted.
std::size_t FrameLoop::CountIn(Phase phase) const {
    const auto& list = _lists[Index(phase)];
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](Component* c) { return c != nullptr; }));
}

void FrameLoop::AddHook(Stage stage, Delegate<void()> hook) {
    _hooks[static_cast<std::size_t>(stage)].push_back(std::move(hook));
}

void FrameLoop::RunHooks(Stage stage) {
    // Hooks are only ever added: walking by index over the hooks there were at the start needs no copy
    // of the list (no allocation a frame), and a hook added meanwhile runs from the next frame. Each is
    // held while it runs, since adding one may move the list.
    const auto& hooks = _hooks[static_cast<std::size_t>(stage)];
    const std::size_t count = hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Delegate<void()> hook = hooks[i];
        Guarded([&] { hook(); });
    }
}

void FrameLoop::RunFrame() {
    Clock& clock = Clock::Instance();
    clock.BeginFrame();
    SceneManager::Instance().ApplyPending();
    RunHooks(Stage::Input);

    // Start steps, for every component enabled since the last frame, including those enabled by one.
    while (!_starting.empty()) {
        // Moved out first, since a Start may enable more components; these join the emptied list
        // and get their turn in the next round. The slots are reset for the whole batch before any
        // Start runs: they index the old list, and CancelStart would otherwise null a wrong entry
        // of the new one.
        auto starting = std::move(_starting);
        _starting.clear();
        for (Component* c : starting)
            if (c) c->_startSlot = -1;
        for (Component* c : starting) {
            if (!c || c->_started || !c->_running) continue;
            c->_started = true;
            Guarded([c] { c->Start(); });
        }
    }

    // The step count is read once: 3 gives three fixed walks before the single Update, 0 gives
    // none.
    for (int steps = clock.TakeFixedSteps(); steps > 0; --steps)
        Walk(Phase::FixedUpdate, [](Component* c) { c->FixedUpdate(); });
    Walk(Phase::Update, [](Component* c) { c->Update(); });

    RoutineScheduler::Instance().RunStep();
    const double now = clock.time();
    const std::size_t invoking = _invoking.size();
    for (std::size_t i = 0; i < invoking && i < _invoking.size(); ++i)
        if (Component* c = _invoking[i]) c->RunInvocations(now);
    std::erase(_invoking, nullptr);
    // Erasing the nulls shifts the rest, so each slot is set again; UnwatchInvocations would
    // otherwise null another component's entry.
    for (std::size_t i = 0; i < _invoking.size(); ++i) _invoking[i]->_invokeSlot = static_cast<std::int32_t>(i);

    RunHooks(Stage::Animation);
    Walk(Phase::LateUpdate, [](Component* c) { c->LateUpdate(); });
    RunHooks(Stage::CanvasLayout);
    RunHooks(Stage::Render);
    RoutineScheduler::Instance().RunEndOfFrame();
    RunHooks(Stage::EndOfFrame);
    Object::FlushDestroyed();
    ++_framesRun;
    clock.EndFrame();
}

int FrameLoop::Run(std::int32_t frames) {
    for (std::int32_t i = 0; !_quitting && (frames < 0 || i < frames); ++i) RunFrame();
    return _exitCode;
}

void FrameLoop::Quit(int exitCode) {
    // The first call's code stands: Quit(2) and then Quit(0) exits with 2.
    if (!_quitting) _exitCode = exitCode;
    _quitting = true;
}

void FrameLoop::SendFocus(bool focus) {
    Walk(Phase::Focus, [focus](Component* c) { c->OnApplicationFocus(focus); });
}
void FrameLoop::SendPause(bool pause) {
    Walk(Phase::Pause, [pause](Component* c) { c->OnApplicationPause(pause); });
}
void FrameLoop::SendLowMemory() {
    Walk(Phase::LowMemory, [](Component* c) { c->OnLowMemory(); });
}
void FrameLoop::SendQuit() {
    if (_quitSent) return;
    // Set before the walk, so a SendQuit from within a callback returns at once.
    _quitSent = true;
    Walk(Phase::Quit, [](Component* c) { c->OnApplicationQuit(); });
}

}  // namespace Tessel
