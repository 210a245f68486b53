#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/scene/Routine.h"

namespace Vesk::VeskEngine::Base {

/// Runs steps one after the other, each step a set of routines that run side by side on the shared
/// routine host. A step ends when all of its routines have ended, and the next starts in that same
/// frame; after the last, the completion callback is called and the flow is idle again, ready for
/// a new flow. Broken preconditions (no step, an empty step, a runner still busy) are logged as
/// failed assertions; an empty step ends at once. Hold it in a std::shared_ptr. Main thread only.
class CoroutineFlow : public std::enable_shared_from_this<CoroutineFlow> {
public:
    /// Makes a new routine, or none.
    using CoroutineDelegate = Tessel::Delegate<Tessel::Routine()>;
    using FlowFinishDelegate = Tessel::Delegate<void()>;
    using Step = std::vector<CoroutineDelegate>;

    /// Runs one routine factory at a time on the routine host.
    class Task : public std::enable_shared_from_this<Task> {
    public:
        using FinishedHandler = Tessel::Delegate<void(const CoroutineDelegate&)>;

        /// Makes the routine in this frame and runs it from the next; then calls f(c) in the frame
        /// it ends. A factory that gives no routine ends one frame after the start.
        void Start(CoroutineDelegate c, FinishedHandler f);
        bool running() const { return _running; }

    private:
        static Tessel::Routine Run(std::shared_ptr<Task> self);

        CoroutineDelegate _coroutine;
        FinishedHandler _finished;
        bool _running = false;
    };

    void SetFlow(std::optional<std::vector<Step>> flow) { _flow = std::move(flow); }
    void SetFlowFinish(FlowFinishDelegate finished) { _finished = std::move(finished); }
    /// Runs the stored flow; with none, finishes at once.
    void Start();
    void Start(std::optional<std::vector<Step>> flow, FlowFinishDelegate finished);

private:
    void StartStep();
    void OnRoutineEnded(const CoroutineDelegate& c);
    void Finish();

    std::optional<std::vector<Step>> _flow;
    FlowFinishDelegate _finished;
    std::int32_t _flowSeqNum = 0;
    std::int32_t _curFlowSeqNum = 0;
    std::int32_t _stepFlowConNum = 0;
    std::int32_t _curStepFlowConNum = 0;
    std::vector<std::shared_ptr<Task>> _tasks;
};

}  // namespace Vesk::VeskEngine::Base
