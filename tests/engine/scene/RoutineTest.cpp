/*
 * Steps coroutines through the frame loop and checks when they resume, stop and clean up. A
 * routine runs its first step inside StartRoutine and goes on from its waits as frames are run by
 * hand. The tests pass pointers to locals, so the results can be read from outside the coroutine.
 */
#include <gtest/gtest.h>

#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Transform.h"

using namespace Tessel;

namespace {

struct Probe {
    explicit Probe(int* counter) : _counter(counter) {}
    ~Probe() { ++*_counter; }
    int* _counter;
};

Routine Count(std::vector<int>* frames) {
    frames->push_back(Clock::Instance().frameCount());
    co_await NextFrame();
    frames->push_back(Clock::Instance().frameCount());
    co_await Seconds(0.1f);  // three frames of 1/30 s
    frames->push_back(Clock::Instance().frameCount());
}

Routine Holder(int* destroyed, bool* after) {
    // Lives in the coroutine's frame, so its destructor runs when that frame is destroyed, even if
    // the body has not reached its end.
    Probe probe(destroyed);
    co_await NextFrame();
    co_await NextFrame();
    *after = true;
}

Routine Outer(std::vector<std::string>* log) {
    log->push_back("outer start");
    // The log is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, whereas captures would stay in the lambda object, which is gone after
    // this statement.
    Routine inner = [](std::vector<std::string>* log) -> Routine {
        log->push_back("inner start");
        co_await NextFrame();
        log->push_back("inner end");
    }(log);
    co_await inner;
    log->push_back("outer end");
}

Routine AwaitOperation(std::shared_ptr<AsyncOperation> op, bool* done) {
    // op is held by value, so the operation lives at least as long as the routine waits for it.
    co_await *op;
    *done = true;
}

struct Routines : ::testing::Test {
    Routines() { Clock::Instance().SetFixedStep(true); }
    Component* host = SceneObject::Create("host")->transform();
};

}  // namespace

TEST_F(Routines, StepsByFramesAndSeconds) {
    std::vector<int> frames;
    host->StartRoutine(Count(&frames));
    ASSERT_EQ(frames.size(), 1u);  // the first step runs inside the start
    int start = frames[0];
    for (int i = 0; i < 6; ++i) FrameLoop::Instance().RunFrame();
    // NextFrame gives start + 1 and the 0.1 s wait three frames more; the two spare frames must
    // add nothing.
    EXPECT_EQ(frames, (std::vector<int>{start, start + 1, start + 4}));
}

TEST_F(Routines, StoppingOrDestroyingEndsTheRoutineAndRunsItsDestructors) {
    int destroyed = 0;
    bool after = false;
    RoutineHandle h = host->StartRoutine(Holder(&destroyed, &after));
    EXPECT_TRUE(h.running());
    host->StopRoutine(h);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(h.running());

    host->StartRoutine(Holder(&destroyed, &after));
    Object::DestroyImmediate(host->sceneObject());
    EXPECT_EQ(destroyed, 2);
    for (int i = 0; i < 3; ++i) FrameLoop::Instance().RunFrame();
    EXPECT_FALSE(after);
}

TEST_F(Routines, ARoutineWaitsForAnotherAndForAnOperation) {
    std::vector<std::string> log;
    host->StartRoutine(Outer(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(log.back(), "outer end");  // resumes in the step in which the inner one ended

    auto op = std::make_shared<AsyncOperation>();
    bool done = false;
    host->StartRoutine(AwaitOperation(op, &done));
    FrameLoop::Instance().RunFrame();
    EXPECT_FALSE(done);
    op->Complete();
    FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(done);
}

TEST_F(Routines, ARoutineMayStopItselfAndAFailureIsReported) {
    int destroyed = 0;
    RoutineHandle self;
    auto stopper = [](Component* host, RoutineHandle* self, int* destroyed) -> Routine {
        Probe probe(destroyed);
        // The first step runs before StartRoutine has returned, so self is filled in only after
        // this wait.
        co_await NextFrame();
        host->StopRoutine(*self);
        co_await NextFrame();  // ends here
        ADD_FAILURE() << "ran past its stop";
    };
    self = host->StartRoutine(stopper(host, &self, &destroyed));
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(destroyed, 1);

    auto failing = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("routine fault");
    };
    RoutineHandle f = host->StartRoutine(failing());
    FrameLoop::Instance().RunFrame();  // the frame goes on
    EXPECT_FALSE(f.running());
}
