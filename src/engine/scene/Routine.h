#pragma once

// Frame-stepped routines: C++20 coroutines that a component runs.
//
//     Routine Blink(Ref<SceneObject> target) {      // parameters by value: the routine keeps them
//         for (int i = 0; i < 3; ++i) {
//             target->SetActive(!target->activeSelf());
//             co_await Seconds(0.5f);
//         }
//         auto load = SceneManager::Instance().LoadSceneAsync("Next");
//         co_await *load;                            // name what you await first
//     }
//     component->StartRoutine(Blink(target));
//
// A routine is made suspended; starting it runs its first step inside the call. Stopping it, even
// from inside, or destroying its component ends it and runs its destructors. The only ways to wait
// are NextFrame(), EndOfFrame(), Seconds(s), an AsyncOperation, a RoutineHandle and another Routine.
// Awaitables that own anything can be awaited only as named values: that keeps g++ 12 away from
// the temporaries it miscompiles inside co_await.

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

#include "engine/foundation/Delegate.h"

namespace Tessel {

class Component;
struct RoutineState;

/// A routine to start, or one that has been started. Copies refer to the same routine.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(std::shared_ptr<RoutineState> state) : _state(std::move(state)) {}

    bool started() const;
    bool done() const;
    const std::shared_ptr<RoutineState>& state() const { return _state; }
    bool operator==(const Routine& other) const { return _state == other._state; }

    struct Awaiter;
    Awaiter operator co_await() &;
    void operator co_await() && = delete;

private:
    std::shared_ptr<RoutineState> _state;
};

/// What StartRoutine returns: stops the routine, and tells whether it still runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : _state(std::move(state)) {}

    bool running() const;
    std::shared_ptr<RoutineState> lock() const { return _state.lock(); }
    bool operator==(const RoutineHandle& other) const { return lock() == other.lock(); }

    struct Awaiter;
    Awaiter operator co_await() &;
    void operator co_await() && = delete;

private:
    std::weak_ptr<RoutineState> _state;
};

/// Work the engine finishes later: a load, a request. Awaited as `co_await *operation;`.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return _done; }
    /// 0..1.
    float progress() const { return _done ? 1.0f : _progress; }
    void set_progress(float p) { _progress = p < 0 ? 0 : p > 1 ? 1 : p; }
    /// Called once when the operation completes; a callback added after that is called at once.
    void OnCompleted(Delegate<void(AsyncOperation&)> callback);
    /// Marks the operation done and calls the completion callbacks, once.
    void Complete();

    struct Awaiter;
    Awaiter operator co_await() &;

private:
    std::vector<Delegate<void(AsyncOperation&)>> _completed;
    float _progress = 0;
    bool _done = false;
};

/// Resume in the next frame's routine step.
struct NextFrame {};
/// Resume at the end of this frame, after rendering.
struct EndOfFrame {};
/// Resume once this many seconds of scaled time have passed.
class Seconds {
public:
    explicit Seconds(float seconds) : _seconds(seconds) {}
    float seconds() const { return _seconds; }

private:
    float _seconds;
};

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, Until, Operation, Routine };

/// The shared state of one routine. Owned by its Routine and by the scheduler while it runs.
struct RoutineState {
    Routine::Handle frame;
    Component* owner = nullptr;
    bool started = false, running = false, stopped = false, done = false;
    WaitKind wait = WaitKind::None;
    std::int32_t waitFrame = 0;
    double waitUntil = 0;
    std::shared_ptr<AsyncOperation> operation;
    std::shared_ptr<RoutineState> child;
    std::vector<std::weak_ptr<RoutineState>> waiters;
    std::weak_ptr<RoutineState> self;
    std::exception_ptr failure;

    ~RoutineState();
};

struct Routine::promise_type {
    RoutineState* state = nullptr;

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
        bool await_ready() noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { state->failure = std::current_exception(); }

    // The whole set of ways to wait.
    class Wait {
    public:
        explicit Wait(bool ready_) : ready(ready_) {}
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(Handle) const noexcept {}
        void await_resume() const noexcept {}
    };
    Wait await_transform(NextFrame);
    Wait await_transform(EndOfFrame);
    Wait await_transform(Seconds s);
    template <class A>
    A&& await_transform(A&& awaiter) {
        return static_cast<A&&>(awaiter);
    }
};

struct Routine::Awaiter {
    explicit Awaiter(std::shared_ptr<RoutineState> t) : target(std::move(t)) {}
    std::shared_ptr<RoutineState> target;
    bool await_ready() const noexcept;
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct RoutineHandle::Awaiter {
    explicit Awaiter(std::shared_ptr<RoutineState> t) : target(std::move(t)) {}
    std::shared_ptr<RoutineState> target;
    bool await_ready() const noexcept;
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct AsyncOperation::Awaiter {
    explicit Awaiter(std::shared_ptr<AsyncOperation> o) : operation(std::move(o)) {}
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const noexcept { return operation->isDone(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

/// Runs the routines of every component: the frame loop calls it in its routine and end-of-frame
/// steps. Main thread only.
class RoutineScheduler {
public:
    static RoutineScheduler& Instance();

    /// Runs the first step of the routine for `owner`; raises when it was started before.
    RoutineHandle Start(Component* owner, Routine routine);
    /// Ends the routine; from inside it, it ends when it next waits.
    void Stop(const std::shared_ptr<RoutineState>& state);

    /// Resumes every routine whose wait is over (the frame's routine step).
    void RunStep();
    /// Resumes every routine waiting for the end of the frame.
    void RunEndOfFrame();
    std::size_t liveCount() const { return _live.size(); }

    /// Resumes one routine and ends it when it has finished, failed or been stopped.
    void Resume(const std::shared_ptr<RoutineState>& state);

private:
    RoutineScheduler() = default;
    void Finish(const std::shared_ptr<RoutineState>& state);
    void Prune();

    std::vector<std::shared_ptr<RoutineState>> _live;
};

}  // namespace Tessel
