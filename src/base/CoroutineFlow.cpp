#include "base/CoroutineFlow.h"

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"

namespace Vesk::VeskEngine::Base {

void CoroutineFlow::Task::Start(CoroutineDelegate c, FinishedHandler f) {
    VLogger::Assert(!_running, "CoroutineFlow.Task started while it still runs");
    _coroutine = std::move(c);
    _finished = std::move(f);
    _running = true;
    CoroutineHelper::Instance().StartCoroutine(Run(shared_from_this()));
}

Tessel::Routine CoroutineFlow::Task::Run(std::shared_ptr<Task> self) {
    Tessel::Routine routine = self->_coroutine ? self->_coroutine() : Tessel::Routine();
    co_await Tessel::NextFrame();
    if (self->_running && routine.state()) co_await routine;
    self->_running = false;
    if (self->_finished) self->_finished(self->_coroutine);
}

void CoroutineFlow::Start(std::optional<std::vector<Step>> flow, FlowFinishDelegate finished) {
    SetFlow(std::move(flow));
    SetFlowFinish(std::move(finished));
    Start();
}

void CoroutineFlow::Start() {
    if (!_flow) return Finish();
    _flowSeqNum = static_cast<std::int32_t>(_flow->size());
    _curFlowSeqNum = _stepFlowConNum = _curStepFlowConNum = 0;
    VLogger::Assert(_flowSeqNum > 0, "CoroutineFlow started without a step");
    _tasks.clear();
    StartStep();
}

void CoroutineFlow::StartStep() {
    if (!_flow || _curFlowSeqNum >= _flowSeqNum) {
        VLogger::Assert(_curFlowSeqNum == _flowSeqNum, "CoroutineFlow went past its last step");
        return Finish();
    }
    const Step& step = (*_flow)[static_cast<std::size_t>(_curFlowSeqNum)];
    const Tessel::FormatArg index[] = {_curFlowSeqNum};
    VLogger::Assert(!step.empty(), "CoroutineFlow step {0} has no routine", index);
    _stepFlowConNum = static_cast<std::int32_t>(step.size());
    _curStepFlowConNum = 0;
    if (step.empty()) {
        ++_curFlowSeqNum;
        return StartStep();
    }
    while (_tasks.size() < step.size()) _tasks.push_back(std::make_shared<Task>());
    // Routines end no earlier than the next frame, so the step cannot end while it starts.
    std::weak_ptr<CoroutineFlow> weak = weak_from_this();
    auto ended = Task::FinishedHandler::FromLambda([weak](const CoroutineDelegate& c) {
        if (auto flow = weak.lock()) flow->OnRoutineEnded(c);
    });
    const Step factories = step;  // the flow may be replaced while its routines start
    for (std::size_t i = 0; i < factories.size(); ++i) _tasks[i]->Start(factories[i], ended);
}

void CoroutineFlow::OnRoutineEnded(const CoroutineDelegate&) {
    if (++_curStepFlowConNum < _stepFlowConNum) return;
    ++_curFlowSeqNum;
    StartStep();
}

void CoroutineFlow::Finish() {
    auto finished = std::move(_finished);
    _finished = nullptr;
    _flow.reset();
    _tasks.clear();
    if (finished) finished();
}

}  // namespace Vesk::VeskEngine::Base
