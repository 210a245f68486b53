/*
 * Steps the movement and jump drivers by hand and checks where they put their view, which way it
 * faces and when their callbacks fire. The view manager supplies both the views and the drivers; a
 * driver gets a goal first and then moves its view on each Update by the time it is given. No real
 * time passes, so positions follow from the numbers in the tests. Walks run at 5 units per second
 * unless a test changes the speed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NickFixture.h"
#include "game/flag/JumpFlag.h"
#include "game/flag/MoveFlag.h"
#include "game/sc/SCVMgr.h"
#include "game/sc/Zealot.h"

using namespace VeskTest;
using MMO::SC::SCV;
using MMO::SC::SCVMgr;
using MMO::SC::Zealot;
using MMO::SC::Flag::JumpFlag;
using MMO::SC::Flag::MoveFlag;
using Tessel::Vector3;

namespace {

/// Walking and jumping views on the view manager's pools; the frame time is the scripts' own, so
/// the tests pass it to the views as the scripts do.
struct Moves : NickFixture {
    // Runs before the body of each test, ahead of the first use of Instance.
    Moves() { SCVMgr::Init(); }

    // The cast is unchecked, so this relies on GenSCV(1) making a Zealot.
    static std::shared_ptr<Zealot> Avatar(Vector3 at = {}) {
        auto view = std::static_pointer_cast<Zealot>(SCVMgr::Instance()->GenSCV(1));
        view->set_pos(at);
        return view;
    }
    // The callback holds a reference to the counter, which must outlive any walk or jump that may
    // still call it.
    static MoveFlag::Callback Count(int& calls) {
        return MoveFlag::Callback::FromLambda([&calls] { ++calls; });
    }
};

}  // namespace

TEST_F(Moves, AWalkCoversItsDistanceEvenlyAndArrivesOnTime) {
    auto view = Avatar();
    auto walk = SCVMgr::Instance()->GenMoveFlag(view);
    int calls = 0;
    walk->MoveTo({0, 0, 10}, Count(calls));
    EXPECT_TRUE(walk->moving());
    // The view turns when the walk is ordered, before the first Update.
    EXPECT_EQ(view->dir(), Vector3(0, 0, 1));
    for (float expected : {2.5f, 5.0f, 7.5f}) {
        walk->Update(0.5f);
        EXPECT_NEAR(view->pos().z, expected, 1e-5);
    }
    EXPECT_EQ(calls, 0);
    // The fourth half second completes the 10 units. Arrival sets the exact target, hence
    // EXPECT_EQ here where the steps on the way allow rounding.
    walk->Update(0.5f);
    EXPECT_EQ(view->pos(), Vector3(0, 0, 10));
    EXPECT_FALSE(walk->moving());
    EXPECT_EQ(calls, 1);
    walk->Update(0.5f);
    EXPECT_EQ(calls, 1);

    // To where it stands: no turn, and the next step arrives.
    view->set_dir({1, 0, 0});
    walk->MoveTo({0, 0, 10}, Count(calls));
    EXPECT_EQ(view->dir(), Vector3(1, 0, 0));
    walk->Update(0.01f);
    EXPECT_EQ(calls, 2);
}

TEST_F(Moves, AListWalkTurnsAtEachPointWithoutLosingTime) {
    auto view = Avatar();
    auto walk = SCVMgr::Instance()->GenMoveFlag(view);
    int calls = 0;
    // The view's own position is not in the list: the first leg runs from the origin to the first
    // point, and all four legs are 1 long.
    walk->MoveList({{0, 0, 1}, {1, 0, 1}, {1, 0, 2}, {2, 0, 2}}, Count(calls));
    walk->Update(0.5f);  // 2.5 units: two points passed, half-way along the third leg
    EXPECT_NEAR(view->pos().x, 1, 1e-5);
    EXPECT_NEAR(view->pos().z, 1.5f, 1e-5);
    EXPECT_EQ(view->dir(), Vector3(0, 0, 1));
    // Ten seconds are worth 50 units with 1.5 left to go; the surplus is dropped and the callback
    // comes once, not once per point.
    walk->Update(10);
    EXPECT_EQ(view->pos(), Vector3(2, 0, 2));
    EXPECT_EQ(view->dir(), Vector3(1, 0, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(walk->moving());

    EXPECT_THROW(walk->MoveList({}, Count(calls)), std::invalid_argument);
    EXPECT_FALSE(walk->moving());
}

TEST_F(Moves, StopDropsTheCallbackAndASlideGlidesWithoutTurning) {
    auto view = Avatar();
    auto walk = SCVMgr::Instance()->GenMoveFlag(view);
    int calls = 0;
    walk->MoveTo({0, 0, 10}, Count(calls));
    walk->Update(0.5f);
    walk->Stop();
    walk->Update(10);
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(view->pos().z, 2.5f, 1e-5);

    view->set_dir({1, 0, 0});
    // The second argument is a duration, not a speed: 4 units in 1 s make 1 unit per quarter
    // second, where walking would make 1.25.
    walk->Shift({0, 0, 6.5f}, 1, Count(calls));  // 4 units to go
    const float expected[] = {3.5f, 4.5f, 5.5f, 6.5f};
    for (float z : expected) {
        walk->Update(0.25f);
        EXPECT_NEAR(view->pos().z, z, 1e-4);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view->dir(), Vector3(1, 0, 0));
    EXPECT_FALSE(walk->shift());

    // A slide goes on through Stop, not through ForceStop.
    walk->Shift({0, 0, 0}, 1, Count(calls));
    walk->Stop();
    EXPECT_TRUE(walk->shift());
    walk->ForceStop();
    EXPECT_FALSE(walk->shift());
}

TEST_F(Moves, ASpeedOfZeroStandsStillAndArrivesAtOnceWhereItIs) {
    auto view = Avatar({1, 0, 1});
    auto walk = SCVMgr::Instance()->GenMoveFlag(view);
    // At speed 0 a travel time worked out as distance over speed would be infinite, or NaN when
    // the distance is 0 too. The first walk must wait without arriving, the second must arrive.
    walk->ChangeSpeed(0);
    int calls = 0;
    walk->MoveTo({1, 0, 5}, Count(calls));
    for (int i = 0; i < 5; ++i) walk->Update(0.5f);
    EXPECT_EQ(view->pos(), Vector3(1, 0, 1));
    EXPECT_TRUE(walk->moving());
    EXPECT_EQ(calls, 0);
    walk->MoveTo({1, 0, 1}, Count(calls));
    walk->Update(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(std::isnan(view->pos().x));

    // A callback may start the next walk.
    walk->ChangeSpeed(5);
    // The driver has to finish its own bookkeeping before it calls back, or it would wipe out the
    // walk started here.
    walk->MoveTo({1, 0, 2}, MoveFlag::Callback::FromLambda([&walk, &calls] {
                     ++calls;
                     walk->MoveTo({1, 0, 3}, MoveFlag::Callback::FromLambda([&calls] { calls += 10; }));
                 }));
    // The first walk needs 0.2 s of this second. The rest is not spent on the walk begun in the
    // callback, which is still moving afterwards.
    walk->Update(1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(walk->moving());
    walk->Update(1);
    EXPECT_EQ(calls, 12);
    EXPECT_EQ(view->pos(), Vector3(1, 0, 3));
}

TEST_F(Moves, AJumpRisesFallsAndLandsOnAMovingTarget) {
    auto view = SCVMgr::Instance()->GenSCV(2);
    view->set_pos({0, 0, 0});
    auto jump = SCVMgr::Instance()->GenJumpFlag(view);
    int calls = 0;
    // The rise lasts 0.5 s and peaks at 10 * 0.5 - 10 * 0.25 = 2.5; a fall from there at 20 takes
    // another 0.5 s, so landing is due at 1 s.
    jump->StartToJump(10, -20, 0.5f, 20, nullptr, Count(calls));
    // This one step crosses the peak, so its time has to be split between rise and fall.
    jump->Update(0.6f);  // 0.1 s into the fall
    EXPECT_NEAR(view->pos().y, 2.4f, 1e-4);
    jump->Update(0.3f);
    EXPECT_NEAR(view->pos().y, 2.5f - 10 * 0.4f * 0.4f, 1e-4);
    EXPECT_EQ(calls, 0);
    jump->Update(0.2f);  // past 1 s: landed
    EXPECT_NEAR(view->pos().y, 0, 1e-4);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(jump->jumping());

    auto* target = Tessel::SceneObject::Create("target");
    target->transform()->set_position({4, 0, 0});
    jump->StartToJump(10, -20, 0.5f, 20, target->transform(), Count(calls));
    // The target moves 1 along z after each step and ends at (4, 0, 5); the jump must land there
    // and not where the target stood at the start.
    for (int i = 0; i < 5; ++i) {
        jump->Update(0.1f);
        target->transform()->set_position(target->transform()->position() + Vector3{0, 0, 1});
    }
    EXPECT_NEAR(view->pos().y, 2.5f, 1e-4);
    // Stops at 0.9 s, clearly short of landing, so rounding in the summed steps cannot matter.
    for (int i = 0; i < 4; ++i) jump->Update(0.1f);
    EXPECT_EQ(calls, 1);
    jump->Update(0.2f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(view->pos(), target->transform()->position());
}

TEST_F(Moves, ARiseThatEndsBelowTheStartHasNoFall) {
    auto view = SCVMgr::Instance()->GenSCV(2);
    view->set_pos({0, 1, 0});
    auto* target = Tessel::SceneObject::Create("target");
    target->transform()->set_position({2, 1, 0});
    auto jump = SCVMgr::Instance()->GenJumpFlag(view);
    int calls = 0;
    // The rise changes the height by 1 * 0.5 - 10 * 0.25 = -2. A fall time taken from that would
    // be the root of a negative number, and the NaN would spread into the position.
    jump->StartToJump(1, -20, 0.5f, 20, target->transform(), Count(calls));  // ends 2 below
    jump->Update(0.5f);
    EXPECT_EQ(calls, 1);
    const Vector3 at = view->pos();
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z));
    // The height ends at -1 although the target is at 1: the view meets the target sideways, not
    // in height.
    EXPECT_NEAR(at.y, 1 + 0.5f - 2.5f, 1e-4);
    EXPECT_NEAR(at.x, 2, 1e-4);  // on the target: the whole jump was the rise

    // Given back, the driver goes to the jump pool, not the movement pool.
    jump->Del();
    // The test still holds the old pointer, so an equal one means the driver was reused and not a
    // new one at a freed address.
    EXPECT_EQ(SCVMgr::Instance()->GenJumpFlag(view), jump);
}
