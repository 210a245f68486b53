#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/scene/Component.h"

namespace Tessel {

/// The places in a frame where later layers hook their own work.
enum class Stage : std::uint8_t { Input, Animation, CanvasLayout, Render, EndOfFrame, Count };

/// One frame: input and messages from the activity; start steps; fixed steps; updates; routines and
/// finished operations; animation; late updates; canvas layout; rendering; end-of-frame routines;
/// deferred destruction. Every list is walked so that a callback may add, remove or destroy; an
/// error in one callback or routine goes to the console and the frame goes on. Main thread only.
class FrameLoop {
public:
    static FrameLoop& Instance();

    void RunFrame();
    /// Runs frames until a quit is asked for, or `frames` frames when that is not negative.
    int Run(std::int32_t frames = -1);
    void Quit(int exitCode = 0);
    bool quitting() const { return _quitting; }
    int exitCode() const { return _exitCode; }
    std::int64_t framesRun() const { return _framesRun; }

    void AddHook(Stage stage, Delegate<void()> hook);

    // Application events, delivered to components that override them.
    void SendFocus(bool focus);
    void SendPause(bool pause);
    void SendLowMemory();
    /// OnApplicationQuit to every component, once.
    void SendQuit();

    // For components.
    void Register(Component* component);
    void Unregister(Component* component);
    void RequestStart(Component* component);
    void CancelStart(Component* component);
    void WatchInvocations(Component* component);
    void UnwatchInvocations(Component* component);

    /// How many components the loop visits in a phase.
    std::size_t CountIn(Phase phase) const;

private:
    FrameLoop() = default;
    template <class Call>
    void Walk(Phase phase, Call&& call);
    void Compact(Phase phase);
    void RunHooks(Stage stage);

    std::array<std::vector<Component*>, static_cast<std::size_t>(Phase::Count)> _lists;
    std::array<std::int32_t, static_cast<std::size_t>(Phase::Count)> _walking{};
    std::array<bool, static_cast<std::size_t>(Phase::Count)> _holes{};
    std::vector<Component*> _starting, _invoking;
    std::array<std::vector<Delegate<void()>>, static_cast<std::size_t>(Stage::Count)> _hooks;
    std::int64_t _framesRun = 0;
    int _exitCode = 0;
    bool _quitting = false, _quitSent = false;
};

/// Reports an error raised by a callback to the console; the loop and its callers use it so that
/// one failing script or component does not stop the frame.
void ReportException(const std::exception& e);

}  // namespace Tessel
