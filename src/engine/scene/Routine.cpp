/*
 * Connects C++20 coroutine frames to a frame-driven scheduler. A co_await records in the shared
 * RoutineState what the routine waits for and suspends; RunStep and RunEndOfFrame later compare
 * that record with the clock or the operation and call Resume. A routine waiting for another is
 * not polled: it sits in the target's waiters list and is resumed when the target ends. Frames are
 * destroyed through Finish, or by the state's destructor if Finish never ran. Finished entries
 * stay in _live until Prune, so the walks can use indices while routines start and end.
 */
#include "engine/scene/Routine.h"

#include <algorithm>

#include "engine/scene/Clock.h"
#include "engine/scene/Component.h"
#include "engine/scene/Console.h"

namespace Tessel {

// Routine and its handle ------------------------------------------------------------------------------

Routine Routine::promise_type::get_return_object() {
    // The state owns the coroutine frame, while the promise inside that frame points back with a
    // raw pointer. The self link is weak, so it does not keep the state alive.
    auto state = std::make_shared<RoutineState>();
    state->frame = Handle::from_promise(*this);
    state->self = state;
    this->state = state.get();
    return Routine(std::move(state));
}

// Runs inside frame.resume() once the body has ended, by return or by exception. The frame is
// merely suspended here; Resume destroys it through Finish after control comes back.
void Routine::promise_type::Final::await_suspend(Handle h) noexcept {
    RoutineState* state = h.promise().state;
    state->done = true;
    // Whoever waited for this routine goes on now, in the same step.
    auto waiters = std::move(state->waiters);
    state->waiters.clear();
    for (auto& weak : waiters)
        if (auto waiter = weak.lock(); waiter && waiter->wait == WaitKind::Routine && !waiter->done) {
            waiter->wait = WaitKind::None;
            waiter->child.reset();
            RoutineScheduler::Instance().Resume(waiter);
        }
}

Routine::promise_type::Wait Routine::promise_type::await_transform(NextFrame) {
    state->wait = WaitKind::NextFrame;
    // The frame stamp keeps a routine from being resumed twice in one frame: a wait begun in frame
    // 10 is due when RunStep sees frame 11.
    state->waitFrame = Clock::Instance().frameCount();
    return Wait(false);
}

Routine::promise_type::Wait Routine::promise_type::await_transform(EndOfFrame) {
    state->wait = WaitKind::EndOfFrame;
    state->waitFrame = Clock::Instance().frameCount();
    return Wait(false);
}

Routine::promise_type::Wait Routine::promise_type::await_transform(Seconds s) {
    // A zero or negative delay still gives up one frame instead of carrying on at once.
    if (s.seconds() <= 0) return await_transform(NextFrame{});
    state->wait = WaitKind::Until;
    state->waitFrame = Clock::Instance().frameCount();
    // At time 2.0, Seconds(0.5f) gives 2.5. RunStep also asks for a later frame, so even a tiny
    // delay lasts until the next one.
    state->waitUntil = static_cast<double>(Clock::Instance().time()) + s.seconds();
    return Wait(false);
}

RoutineState::~RoutineState() {
    // Finish clears the handle after destroying the frame, so this covers routines dropped without
    // having been finished, such as one that was never started.
    if (frame) frame.destroy();
}

bool Routine::started() const {
    return _state && _state->started;
}
bool Routine::done() const {
    return _state && _state->done;
}

Routine::Awaiter Routine::operator co_await() & {
    return Awaiter(_state);
}

bool Routine::Awaiter::await_ready() const noexcept {
    // An empty, ended or stopped target would never wake the waiter, so the await goes straight
    // on.
    return !target || target->done || target->stopped;
}

bool Routine::Awaiter::await_suspend(Routine::Handle h) {
    RoutineState* self = h.promise().state;
    if (!target->started) {
        // A routine awaited before it was started runs on the awaiting routine's component.
        RoutineScheduler::Instance().Start(self->owner, Routine(target));
        // Returning false resumes the awaiting routine immediately. Registering as a waiter here
        // would hang it, because the target has already gone through its waiters.
        if (target->done || target->stopped) return false;
    }
    self->wait = WaitKind::Routine;
    // The strong child link keeps the target alive while it is awaited; the link back through
    // waiters is weak, so the two states form no ownership cycle.
    self->child = target;
    target->waiters.push_back(self->self);
    return true;
}

bool RoutineHandle::running() const {
    auto s = _state.lock();
    return s && s->started && !s->done && !s->stopped;
}

RoutineHandle::Awaiter RoutineHandle::operator co_await() & {
    return Awaiter(_state.lock());
}

bool RoutineHandle::Awaiter::await_ready() const noexcept {
    return !target || target->done || target->stopped;
}

bool RoutineHandle::Awaiter::await_suspend(Routine::Handle h) {
    return Routine::Awaiter(target).await_suspend(h);
}

// Asynchronous operations -----------------------------------------------------------------------------

void AsyncOperation::OnCompleted(Delegate<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (_done) return callback(*this);
    _completed.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (_done) return;
    // Set before the callbacks run, so a nested Complete() returns at once and a callback added
    // meanwhile is called directly. Awaiting routines are not resumed here; RunStep notices
    // isDone().
    _done = true;
    _progress = 1;
    auto keep = weak_from_this().lock();  // a callback may drop the last owner
    auto callbacks = std::move(_completed);
    _completed.clear();
    for (auto& callback : callbacks) callback(*this);
}

AsyncOperation::Awaiter AsyncOperation::operator co_await() & {
    return Awaiter(shared_from_this());
}

void AsyncOperation::Awaiter::await_suspend(Routine::Handle h) {
    RoutineState* state = h.promise().state;
    state->wait = WaitKind::Operation;
    state->operation = operation;
}

// The scheduler ------------------------------------------------------------------------------------------

RoutineScheduler& RoutineScheduler::Instance() {
    static RoutineScheduler scheduler;
    return scheduler;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): callers hand their routine over; a copy is one shared count
RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    const auto& state = routine.state();
    if (!state) throw Error("an empty routine cannot be started");
    if (state->started) throw Error("the routine has been started already");
    state->started = true;
    state->owner = owner;
    _live.push_back(state);
    // Adoption comes before the first step, because a routine that ends in that step is already
    // handed to ForgetRoutine by Finish.
    if (owner) owner->AdoptRoutine(state);
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    // The running test blocks re-entry: a coroutine that is executing must not be resumed again.
    if (state->done || state->stopped || state->running || !state->frame) return;
    // Cleared before resuming, since the routine's next co_await writes its new wait into the same
    // fields.
    state->wait = WaitKind::None;
    state->operation.reset();
    state->running = true;
    state->frame.resume();
    state->running = false;
    // unhandled_exception stored this. The final suspend has run by now, so routines waiting for
    // the failed one have gone on before the message is logged.
    if (state->failure) {
        std::string what = "a routine failed";
        try {
            std::rethrow_exception(state->failure);
        } catch (const std::exception& e) {
            what = e.what();
        }
        state->failure = nullptr;
        state->done = true;
        Console::Instance().Log(LogKind::Exception, what);
    }
    if (state->done || state->stopped) Finish(state);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->done || state->stopped) return;
    state->stopped = true;
    // Destroying the frame of a coroutine that is still executing is undefined behaviour, hence
    // the delay.
    if (!state->running) Finish(state);  // from inside, Resume finishes it when it next waits
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): `state` may be the owner's entry, forgotten below
    auto keep = state;
    if (!state->done) state->stopped = true;
    state->operation.reset();
    state->child.reset();
    if (state->frame) {
        auto frame = state->frame;
        // Cleared first, so code run by the routine's destructors finds no frame to resume or
        // destroy a second time.
        state->frame = nullptr;
        frame.destroy();  // runs the routine's destructors
    }
    if (state->owner) state->owner->ForgetRoutine(state.get());
    state->owner = nullptr;
    // Waiters of a stopped routine go on too, as they would had it ended.
    auto waiters = std::move(state->waiters);
    state->waiters.clear();
    // After a normal end or a failure the list is already empty, emptied by the final suspend, so
    // this loop serves stopped routines.
    for (auto& weak : waiters)
        if (auto waiter = weak.lock(); waiter && waiter->wait == WaitKind::Routine) {
            waiter->wait = WaitKind::None;
            waiter->child.reset();
            Resume(waiter);
        }
}

void RoutineScheduler::RunStep() {
    const std::int32_t frame = Clock::Instance().frameCount();
    const double now = Clock::Instance().time();
    // Routines started during the walk have had their first step and wait for the next one.
    const std::size_t count = _live.size();
    for (std::size_t i = 0; i < count && i < _live.size(); ++i) {
        // A copy, because Resume may start routines and make _live reallocate.
        std::shared_ptr<RoutineState> state = _live[i];
        if (state->done || state->stopped || state->running) continue;
        bool due = false;
        switch (state->wait) {
            case WaitKind::NextFrame:
                due = state->waitFrame < frame;
                break;
            case WaitKind::Until:
                // The small tolerance absorbs rounding: with waitUntil 2.5, a clock at 2.4999995
                // counts as due.
                due = state->waitFrame < frame && now + 1e-6 >= state->waitUntil;
                break;
            case WaitKind::Operation:
                due = !state->operation || state->operation->isDone();
                break;
            default:
                break;
        }
        if (due) Resume(state);
    }
    Prune();
}

void RoutineScheduler::RunEndOfFrame() {
    const std::int32_t frame = Clock::Instance().frameCount();
    const std::size_t count = _live.size();
    for (std::size_t i = 0; i < count && i < _live.size(); ++i) {
        std::shared_ptr<RoutineState> state = _live[i];
        // Unlike NextFrame, the current frame is accepted: a wait begun in frame 10 ends in frame
        // 10's walk if that is still to come.
        if (!state->done && !state->stopped && state->wait == WaitKind::EndOfFrame && state->waitFrame <= frame)
            Resume(state);
    }
    Prune();
}

void RoutineScheduler::Prune() {
    std::erase_if(_live, [](const auto& s) { return s->done || s->stopped; });
}

}  // namespace Tessel
