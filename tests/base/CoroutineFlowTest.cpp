/*
 * Drives a coroutine flow frame by frame and records which routine was made or ended in which
 * frame. The factories of one step make their routines together, and the next step begins once the
 * last of them has ended. The fixture supplies the flow, the event list that the delegates write
 * into and the frame pump, so a test starts a flow, runs frames and compares the whole list.
 */
#include <gtest/gtest.h>

#include "LogFile.h"
#include "base/CoroutineFlow.h"
#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"

using Tessel::Routine;
using Vesk::VeskEngine::Base::CoroutineFlow;
using Vesk::VeskEngine::Base::CoroutineHelper;

namespace {

int Frame() {
    return Tessel::Clock::Instance().frameCount();
}

/// What happened in which frame.
using Events = std::vector<std::pair<std::string, int>>;

// Ends frames + 1 frames after it is made, because its first step comes only in the following
// frame. The name is taken by value since the coroutine outlives the call; the list behind the
// pointer must outlive the coroutine.
Routine Wait(int frames, Events* events, std::string name) {
    for (int i = 0; i < frames; ++i) co_await Tessel::NextFrame();
    events->emplace_back(name + " ended", Frame());
}

// The "made" entry is written when the flow calls the factory, not when the step list is built,
// which is how a test sees in which frame a step begins.
CoroutineFlow::CoroutineDelegate Waits(int frames, Events* events, const std::string& name) {
    return CoroutineFlow::CoroutineDelegate::FromLambda([=] {
        events->emplace_back(name + " made", Frame());
        return Wait(frames, events, name);
    });
}

struct Flows : ::testing::Test {
    Flows() { Tessel::Clock::Instance().SetFixedStep(true); }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) Tessel::FrameLoop::Instance().RunFrame();
    }
    CoroutineFlow::FlowFinishDelegate Finished() {
        return CoroutineFlow::FlowFinishDelegate::FromLambda([this] { events.emplace_back("finished", Frame()); });
    }
    LogFile log;
    Events events;
    // Declared after events, so it is released first, while the list that its delegates write to
    // still exists.
    std::shared_ptr<CoroutineFlow> flow = std::make_shared<CoroutineFlow>();
};

}  // namespace

TEST_F(Flows, AStepEndsWithItsLastRoutineAndTheNextStartsThen) {
    const int start = Frame();
    flow->Start(
        std::vector<CoroutineFlow::Step>{
            {Waits(1, &events, "a"), Waits(3, &events, "b"), Waits(2, &events, "c")},
            {Waits(1, &events, "d")},
        },
        Finished());
    RunFrames(10);
    // Made in the frame of the start, first stepped in the next.
    const Events expected{
        {"a made", start},      {"b made", start},      {"c made", start},
        {"a ended", start + 2}, {"c ended", start + 3}, {"b ended", start + 4},
        {"d made", start + 4},  {"d ended", start + 6}, {"finished", start + 6},
    };
    EXPECT_EQ(events, expected);

    // The same object runs a new flow.
    events.clear();
    const int again = Frame();
    flow->Start(std::vector<CoroutineFlow::Step>{{Waits(0, &events, "e")}}, Finished());
    RunFrames(3);
    EXPECT_EQ(events, (Events{{"e made", again}, {"e ended", again + 1}, {"finished", again + 1}}));
}

TEST_F(Flows, FinishAtOnceWithoutSteps) {
    int assertions = 0;
    Vesk::VeskEngine::Base::VLogger::RegisterLogMsgCallBack(
        Vesk::VeskEngine::Base::VLogger::LogMsgCallback::FromLambda([&](const std::string& line, auto) {
            if (line.find("Assert") != std::string::npos) ++assertions;
        }));
    // No frame runs until RunFrames below, so finishing has to happen inside Start itself.
    // Starting without a flow is silent, but an empty step list adds one assertion.
    const int start = Frame();
    flow->SetFlowFinish(Finished());
    flow->Start();  // no flow at all
    EXPECT_EQ(events, (Events{{"finished", start}}));
    EXPECT_EQ(assertions, 0);

    flow->Start(std::vector<CoroutineFlow::Step>{}, Finished());
    EXPECT_EQ(events, (Events{{"finished", start}, {"finished", start}}));
    EXPECT_EQ(assertions, 1);

    // A factory without a routine ends its runner one frame after the start; an empty step is
    // reported and passed over.
    events.clear();
    auto none = CoroutineFlow::CoroutineDelegate::FromLambda([] { return Routine(); });
    flow->Start(std::vector<CoroutineFlow::Step>{{}, {none}}, Finished());
    // The empty step is reported during Start, before any frame has run, which takes the count
    // from 1 to 2.
    EXPECT_EQ(assertions, 2);
    RunFrames(2);
    EXPECT_EQ(events, (Events{{"finished", start + 1}}));
}

TEST(CoroutineHelper, IsTheSharedRoutineHost) {
    EXPECT_EQ(&CoroutineHelper::Instance(), &Vesk::Plugins::Base::BaseCoroutineHelper::Instance());
}
