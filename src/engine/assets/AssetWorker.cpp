/*
 * Runs jobs on one background thread and hands their results back to the main thread in the order
 * given. Submit puts the same job in two lists: `queue`, shared with the worker under the lock,
 * and `pending`, which only the main thread touches and so needs no lock. The worker marks a job
 * done, and Pump, hooked into the frame loop by the first Submit, runs finishes from the front of
 * `pending`.
 */
#include "engine/assets/AssetWorker.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"

namespace Tessel {

namespace {
struct Job {
    std::function<std::string()> work;
    std::function<void(const std::string&)> finish;
    std::int32_t frame = 0;
    std::string error;
    bool done = false;  // guarded by the state's lock
};
}  // namespace

struct AssetWorker::State {
    std::mutex lock;
    std::condition_variable wake, finished;
    std::deque<std::shared_ptr<Job>> queue;    // waiting for the worker
    std::deque<std::shared_ptr<Job>> pending;  // given, not yet finished on the main thread
    bool stopping = false, hooked = false;
    std::thread thread;

    void Run() {
        std::unique_lock guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return stopping || !queue.empty(); });
            if (stopping) return;
            auto job = queue.front();
            queue.pop_front();
            guard.unlock();
            std::string error;
            try {
                error = job->work();
            } catch (const std::exception& e) {
                error = e.what();
                // An empty text means success to the finish, so a failure without a message is
                // given one.
                if (error.empty()) error = "the load failed";
            }
            job->work = nullptr;  // what it captured goes now, on this thread
            guard.lock();
            job->error = std::move(error);
            job->done = true;
            finished.notify_all();
        }
    }
};

AssetWorker& AssetWorker::Instance() {
    static AssetWorker worker;
    return worker;
}

AssetWorker::AssetWorker() : _state(std::make_unique<State>()) {
    _state->thread = std::thread([state = _state.get()] { state->Run(); });
}

AssetWorker::~AssetWorker() {
    {
        std::lock_guard guard(_state->lock);
        _state->stopping = true;
    }
    _state->wake.notify_all();
    // Run leaves before taking another job: the one under way is waited for, queued ones do not
    // start. The thread uses `_state` through a raw pointer, so it must end first.
    _state->thread.join();
}

void AssetWorker::Submit(std::function<std::string()> work, std::function<void(const std::string&)> finish) {
    if (!_state->hooked) {
        _state->hooked = true;
        FrameLoop::Instance().AddHook(Stage::Input, Delegate<void()>::FromLambda([this] { Pump(); }));
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->finish = std::move(finish);
    job->frame = Clock::Instance().frameCount();
    {
        std::lock_guard guard(_state->lock);
        _state->queue.push_back(job);
    }
    _state->pending.push_back(std::move(job));
    _state->wake.notify_one();
}

bool AssetWorker::FinishFront(bool wait) {
    std::shared_ptr<Job> job = _state->pending.front();
    {
        std::unique_lock guard(_state->lock);
        if (!job->done && !wait) return false;
        _state->finished.wait(guard, [&] { return job->done; });
    }
    // Taken off before its finish runs, so a finish that submits or pumps does not meet this job
    // again.
    _state->pending.pop_front();
    auto finish = std::move(job->finish);
    try {
        finish(job->error);
    } catch (const std::exception& e) {
        ReportException(e);
    }
    return true;
}

void AssetWorker::Pump() {
    // On the fixed step a job given in frame 10 is waited for in frame 11 (10 < 11), but not by a
    // pump still in frame 10. Without a wait, the first job not yet done ends the pump and holds
    // back the ones behind it, which keeps the order.
    const bool fixed = Clock::Instance().fixedStep();
    const std::int32_t frame = Clock::Instance().frameCount();
    // A finish may give new jobs; those wait for a later pump.
    for (std::size_t count = _state->pending.size(); count > 0 && !_state->pending.empty(); --count)
        if (!FinishFront(fixed && _state->pending.front()->frame < frame)) return;
}

}  // namespace Tessel
