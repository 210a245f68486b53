/*
 * Plays frames on a fixed-step clock and checks that TimeHelper holds a copy of the clock's
 * numbers, taken by Update, so that frames run without it leave the copy as it was.
 */
#include <gtest/gtest.h>

#include "base/TimeHelper.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"

using Vesk::VeskEngine::Base::TimeHelper;

TEST(TimeHelper, HoldsTheClockOfTheLastRefresh) {
    auto& clock = Tessel::Clock::Instance();
    clock.SetFixedStep(true);
    auto& loop = Tessel::FrameLoop::Instance();
    // The zeros hold only until the first Update.
    EXPECT_EQ(TimeHelper::curTime(), 0);
    EXPECT_EQ(TimeHelper::curRealtime(), 0);
    EXPECT_EQ(TimeHelper::curDeltaTime(), 0);

    loop.Run(3);
    TimeHelper::Update();
    EXPECT_FLOAT_EQ(TimeHelper::curTime(), clock.time());
    EXPECT_FLOAT_EQ(TimeHelper::curDeltaTime(), Tessel::Clock::FixedFrame);
    const float time = TimeHelper::curTime(), real = TimeHelper::curRealtime();
    EXPECT_GT(real, 0);

    loop.Run(1);  // not refreshed: still the old frame's numbers
    EXPECT_EQ(TimeHelper::curTime(), time);

    // At scale 0 further frames add nothing to the scaled time, while the real time goes on.
    clock.set_timeScale(0);
    loop.Run(2);
    TimeHelper::Update();
    EXPECT_EQ(TimeHelper::curDeltaTime(), 0);
    EXPECT_FLOAT_EQ(TimeHelper::curTime(), clock.time());
    const float frozen = TimeHelper::curTime();
    EXPECT_GT(TimeHelper::curRealtime(), real);
    loop.Run(1);
    TimeHelper::Update();
    EXPECT_EQ(TimeHelper::curTime(), frozen);
}
