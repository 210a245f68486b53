/*
 * Drives views, their orders and their movement drivers through the Lua interface, and checks the
 * manager's pools from C++ between the scripts. A typical test takes a view from `mgr`, hands it
 * an order with ReadyToWork, runs frames until the order's callback has counted up, and then
 * inspects the view. Script locals end with their chunk, so whatever a later chunk or a
 * FramesUntil condition needs is left in a global such as `calls` or `horse`. Deleted views and
 * drivers go back to their pools and are handed out again, so many checks compare identity and
 * pool counts.
 */
#include <gtest/gtest.h>

#include "Characters.h"
#include "game/flag/AnimFlag.h"
#include "game/flag/AvatarFlag.h"
#include "game/flag/JumpFlag.h"
#include "game/flag/MoveFlag.h"
#include "game/sc/SCV.h"
#include "game/sc/SCVMgr.h"

using VeskTest::Characters;

// The view is changed in every way the script can reach, deleted and taken out again; the second
// half then finds the same object with its first values. A new property of a view that should not
// survive pooling needs a change before `Del` and a check after it.
TEST_F(Characters, APlainViewKeepsWhatItIsGivenAndComesBackFromItsPoolLikeNew) {
    // Hiding shrinks the root instead of switching it off: scale 2 becomes 2 * 0.01 = 0.02, while
    // the reported height stays 2 * 2 = 4. The head sits at the view's height and its capsule
    // hangs half of that below, so at height 3 the centre is 3 - 1.5 = 1.5 and the capsule spans 0
    // to 3. Destroying the head's capsule and finding none left proves there was just one. An
    // order loses its callback when recycled, but its numbers only when it is handed out again.
    lua->Run(R"lua(
        local V = Tessel.Vector3
        local function Near(a, b) return (a - b).sqrMagnitude < 1e-8 end
        local view = mgr:GenSCV(SC.SCDefine.SCVType)
        assert(view:GetSCVType() == 0 and view.gameObject.transform.parent == mgr.scvPool)
        assert(Near(view.pos, V(0, 0, 0)) and Near(view.dir, V(0, 0, -1)) and math.abs(view.angle - 180) < 1e-3)
        assert(view.height == 2 and view.radius == 1 and view.visible and view.scale == 1 and view.layer == 0)

        view.dir = V(0, 0, 0)  -- no direction: nothing changes
        assert(Near(view.dir, V(0, 0, -1)))
        view.dir = V(3, 3, 0)  -- a plain view keeps the vertical part
        assert(Near(view.dir, V(1, 1, 0).normalized), tostring(view.dir))
        view.angle = 90
        assert(Near(view.dir, V(1, 0, 0)), tostring(view.dir))

        view.visible = false
        view.scale = 2
        assert(Near(view.gameObject.transform.localScale, V(0.02, 0.02, 0.02)))
        assert(view.height == 4, "sizes are scaled")
        view.visible = true
        assert(Near(view.gameObject.transform.localScale, V(2, 2, 2)))
        view.scale = 1

        view.height = 3  -- without a head only the number changes
        assert(view.headGo == nil and view.height == 3)
        view:BindCollider(42)
        view:BindCollider(42)
        local head = view.headGo
        assert(head.name == "42" and head.transform.parent == view.gameObject.transform)
        assert(view.gameObject.transform.childCount == 1, "one head object")
        assert(Near(head.transform.localPosition, V(0, 3, 0)))
        local capsule = head:GetComponent("Tessel.CapsuleCollider")
        assert(capsule.height == 3 and capsule.radius == 1 and Near(capsule.center, V(0, -1.5, 0)))
        view.height = 4
        assert(Near(head.transform.localPosition, V(0, 4, 0)) and Near(capsule.center, V(0, -2, 0)))
        view.layer = 5
        assert(head.layer == 5)

        view.pos = V(100, 0, 0)
        assert(view:GetLen(nil) == 100)
        view.forceLoad = true
        assert(view:GetLen(nil) == 0)
        assert(view:GetMount(view.name) == view.gameObject.transform and view:GetMount("nothing") == nil)

        local calls = 0
        local ob = mgr:GenOB()
        ob.modelPath = 7
        ob.callback = function() calls = calls + 1 end
        view:ReadyToWork(ob)
        assert(calls == 1, "a plain view assembles at once")
        assert(ob.modelPath == 7 and ob.callback == nil, "a recycled order keeps its numbers")
        assert(mgr:GenOB() == ob and ob.modelPath == 0, "and loses them when handed out again")
        mgr:RecycleOB(ob)
        mgr:RecycleOB(ob)  -- given back twice by a careless script
        local first, second = mgr:GenOB(), mgr:GenOB()
        assert(first == ob and second ~= ob, "an order given back twice is handed out once")

        view:SetInfo()  -- set up again while live: still one head with one capsule
        view:BindCollider(43)
        local head = view.headGo
        assert(view.gameObject.transform.childCount == 1 and head.name == "43")
        Tessel.SceneObject.DestroyImmediate(head:GetComponent("Tessel.CapsuleCollider"))
        assert(head:GetComponent("Tessel.CapsuleCollider") == nil, "a second capsule was left on the head")

        view:Del()
        local again = mgr:GenSCV(0)
        assert(again == view)
        assert(Near(view.pos, V(0, 0, 0)) and Near(view.dir, V(0, 0, -1)) and view.layer == 0)
        assert(view.height == 2 and view.radius == 1 and view.visible and view.scale == 1)
        assert(not view.forceLoad and view.headGo == nil)
        assert(view.gameObject.transform.childCount == 0)

        -- A view whose root object has gone is not pooled again.
        Tessel.SceneObject.DestroyImmediate(view.gameObject)
        view:Del()
        assert(mgr:GenSCV(0) ~= view)
    )lua");
}

TEST_F(Characters, PoolsGiveBackWhatTheyWereGivenInOrder) {
    auto& mgr = *MMO::SC::SCVMgr::Instance();
    auto zealot = mgr.GenSCV(1);
    auto larva = mgr.GenSCV(2);
    // Taken while both views are live, so the drivers they hold are not counted. Deleting the two
    // views adds one move driver, one jump driver and three animation drivers.
    const auto moves = mgr.moveCount(), jumps = mgr.jumpCount(), anims = mgr.animCount();
    zealot->Del();
    larva->Del();
    EXPECT_EQ(mgr.moveCount(), moves + 1);
    EXPECT_EQ(mgr.jumpCount(), jumps + 1) << "a jump driver goes to the jump pool";
    EXPECT_EQ(mgr.animCount(), anims + 3);
    // Each kind of view has its own pool: the single model comes back first although the avatar
    // was deleted before it.
    EXPECT_EQ(mgr.GenSCV(2), larva);
    EXPECT_EQ(mgr.GenSCV(1), zealot);
    EXPECT_EQ(mgr.moveCount(), moves);
    EXPECT_EQ(mgr.jumpCount(), jumps);
    // The driver's real type picks the pool, not the method it is returned through. The count
    // reaches `jumps` + 1 only because the jump pool is empty here and a new driver is made; one
    // taken from the pool would merely bring the count back to `jumps`.
    const auto jump = mgr.GenJumpFlag(larva);
    mgr.RecycleMoveFlag(jump);
    EXPECT_EQ(mgr.jumpCount(), jumps + 1);
    EXPECT_EQ(mgr.moveCount(), moves);
}

TEST_F(Characters, ASingleModelTakesItsSizeAndJumpsOntoItsTarget) {
    lua->Run(R"lua(
        local V = Tessel.Vector3
        calls = 0
        horse = mgr:GenSCV(SC.SCDefine.LarvaType)
        views.horse = horse
        assert(horse:GetSCVType() == 2)
        local ob = mgr:GenOB()
        ob.modelPath, ob.matPath = ids.Horse, ids.Green
        ob.animPath, ob.oneWeaponPath = ids.HeroAnim, ids.Sword  -- not read by a single model
        ob.callback = function() calls = calls + 1 end
        horse:ReadyToWork(ob)
    )lua");
    // Loading takes frames, so the callback has to be waited for. FramesUntil tests its condition
    // before each frame and gives up after 300, and the ASSERT then stops the test before later
    // scripts use a half-loaded view.
    ASSERT_TRUE(FramesUntil("calls == 1"));
    // A second order with the same model and material needs no frame: `calls` is 2 as soon as
    // ReadyToWork returns, and the model is the same object. The height of 5 in the order replaces
    // the 0.9 the model brought.
    lua->Run(R"lua(
        local V = Tessel.Vector3
        assert(math.abs(horse.height - 0.9) < 1e-4 and math.abs(horse.radius - 1) < 1e-4, horse.height)
        model = horse:GetMount("Horse(Clone)")
        assert(model.parent == horse.gameObject.transform and horse.gameObject.transform.childCount == 1)
        local ob = mgr:GenOB()
        ob.modelPath, ob.matPath, ob.height = ids.Horse, ids.Green, 5
        ob.callback = function() calls = calls + 1 end
        horse:ReadyToWork(ob)
        assert(calls == 2 and horse:GetMount("Horse(Clone)") == model, "the same copy, at once")
        assert(horse.height == 5, "the order's height wins")

        target = Tessel.SceneObject("target")
        target.transform.position = V(4, 0, 0)
        landed = 0
        horse:StartToJump(10, -20, 0.5, 20, target.transform, function()
            landed = landed + 1
            horse:Del()  -- a landing may delete its view
            views.horse = nil
        end)
    )lua");
    // 8 frames are about 0.27 s, early enough to catch the view in the air and to move the target
    // before the landing.
    Frames(8);
    lua->Run(R"lua(
        assert(horse.pos.y > 1, "in the air: " .. tostring(horse.pos))
        target.transform.position = Tessel.Vector3(6, 0, 0)  -- the target moves
    )lua");
    ASSERT_TRUE(FramesUntil("landed == 1"));
    EXPECT_FALSE(Logged("Horse(Clone)")) << "the root went back to the loader empty";
    // The view from the pool is the one that jumped. An order without a model still calls back, at
    // once, and leaves the default size 2 and 1, so neither the 5 nor the 0.9 has stayed behind.
    lua->Run(R"lua(
        assert(landed == 1 and mgr:GenSCV(2) == horse)
        views.horse = horse
        calls = 0
        local ob = mgr:GenOB()
        ob.callback = function() calls = calls + 1 end
        horse:ReadyToWork(ob)  -- no model
        assert(calls == 1 and horse.height == 2 and horse.radius == 1)
    )lua");
}

TEST_F(Characters, AnAvatarWalksTurningAndBlendingItsRiderAndMount) {
    lua->Run(R"lua(
        calls = 0
        hero = mgr:GenSCV(1)
        views.hero = hero
        hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 1"));
    lua->Run(R"lua(
        local V = Tessel.Vector3
        hero.dir = V(1, 1, 0)
        assert((hero.dir - V(1, 0, 0)).sqrMagnitude < 1e-8, "an avatar turns about the vertical only")
        arrived = 0
        hero:SetMoveSpeed(6)
        hero:MoveTo(V(0, 0, 2), function() arrived = arrived + 1 end)
        assert(hero.moving and (hero.dir - V(0, 0, 1)).sqrMagnitude < 1e-8)
    )lua");
    // At speed 6 the 2 units take 10 frames of 1/30 s. After 8 the view is still under way, and
    // the blend of rider and mount has already reached running.
    Frames(8);
    lua->Run(R"lua(
        assert(Animator(hero):GetFloat("speed") == 1, "running")
        assert(AnimatorOf(hero:GetMount("Horse(Clone)")):GetFloat("speed") == 1)
    )lua");
    ASSERT_TRUE(FramesUntil("arrived == 1"));
    lua->Run(R"lua(
        assert(not hero.moving and (hero.pos - Tessel.Vector3(0, 0, 2)).sqrMagnitude < 1e-8)
        hero:MoveList({Tessel.Vector3(1, 0, 2), Tessel.Vector3(2, 0, 2)}, function()
            hero:Del()  -- a walk's end may delete its view
            views.hero = nil
        end)
    )lua");
    // The list's callback clears `views.hero` after deleting the view, so the cleared entry shows
    // that the whole list was walked. The root's log and the pool are looked at only then.
    ASSERT_TRUE(FramesUntil("views.hero == nil"));
    EXPECT_FALSE(Logged("(Clone)")) << "the root went back to the loader empty";
    EXPECT_EQ(MMO::SC::SCVMgr::Instance()->scvCount(1), 1);
}

TEST_F(Characters, WhatAScriptGivesBackWhileInUseIsDeletedFirstAndPooledOnce) {
    auto& mgr = *MMO::SC::SCVMgr::Instance();
    lua->Run(R"lua(
        hero = mgr:GenSCV(1)
        horse = mgr:GenSCV(2)
        walk = mgr:GenMoveFlag(hero)
        hop = mgr:GenJumpFlag(horse)
    )lua");
    // The same view the script holds, fetched so that the avatar and animation drivers can be made
    // for it from C++.
    const auto hero = lua->Globals().Get<std::shared_ptr<MMO::SC::SCV>>("hero").value();
    const auto part = mgr.GenAvatarFlag(hero, hero);
    const auto anim = mgr.GenAnimFlag(hero, hero);
    // All four drivers are out at this point. Each is given back and also deleted, some more than
    // once, yet each pool may grow by one only.
    const auto moves = mgr.moveCount(), jumps = mgr.jumpCount(), parts = mgr.avatarCount(), anims = mgr.animCount();
    mgr.RecycleAvatarFlag(part);  // still loading for its view
    part->Del();
    mgr.RecycleAnimFlag(anim);
    anim->Del();
    EXPECT_FALSE(part->live());
    EXPECT_FALSE(anim->live());
    lua->Run(R"lua(
        walk:MoveTo(Tessel.Vector3(5, 0, 0), function() error("a driver given back has no callback") end)
        assert(walk.moving)
        mgr:RecycleMoveFlag(walk)  -- still walking
        assert(not walk.moving, "given back while in use, the driver is deleted first")
        walk:Del()
        mgr:RecycleMoveFlag(walk)
        hop:StartToJump(10, -20, 0.5, 20, nil, nil)
        mgr:RecycleMoveFlag(hop)
        hop:Del()
        hero:Update(1)
    )lua");
    EXPECT_EQ(mgr.moveCount(), moves + 1);
    EXPECT_EQ(mgr.jumpCount(), jumps + 1);
    EXPECT_EQ(mgr.avatarCount(), parts + 1);
    EXPECT_EQ(mgr.animCount(), anims + 1);
    // Pooled drivers can be revived by a script that kept its handle, so the pool must not hand
    // out one that is live again. The live view given back goes the same way as the drivers: it is
    // deleted first, raises on use, and after another Del and RecycleSCV is still handed out only
    // once.
    lua->Run(R"lua(
        -- A driver a script sets up again while it is pooled belongs to that script: the pool
        -- hands out another one.
        walk:SetInfo(hero)
        assert(mgr:GenMoveFlag(hero) ~= walk)
        hop:SetInfo(horse)
        assert(mgr:GenJumpFlag(horse) ~= hop)

        mgr:RecycleSCV(horse)  -- a live view
        assert(horse.gameObject == nil, "a live view given back is deleted")
        local ok, err = pcall(function() horse.pos = Tessel.Vector3(1, 0, 0) end)
        assert(not ok and err:find("deleted", 1, true), tostring(err))
        horse:Del()
        mgr:RecycleSCV(horse)
        assert(mgr:GenSCV(2) == horse and mgr:GenSCV(2) ~= horse, "pooled once")
    )lua");
    EXPECT_EQ(mgr.moveCount(), moves) << "the revived driver left the pool with its script";
    EXPECT_EQ(mgr.jumpCount(), jumps);
}

TEST_F(Characters, ACrowdWhoseMembersComeAndGoMidFrameKeepsWalkingInAnyOrder) {
    // Views are updated in a different order every frame; a walk's end deletes its view and puts a
    // new one in its place, within the frame, so each frame's views differ from the last one's.
    lua->Run(R"lua(
        local V = Tessel.Vector3
        crowd, made, ready, arrivals = {}, 0, 0, 0
        function Join(i)
            made = made + 1
            local v = mgr:GenSCV(1)
            v.pos = V(i * 3, 0, 0)
            v:ReadyToWork(Dressed(function() ready = ready + 1 end))
            v:BindCollider(made)
            crowd[i] = {view = v, goal = V(i * 3, 0, 1 + i % 3), walking = false}
        end
        for i = 1, 6 do Join(i) end
        function Tick(frame)
            local order = {}
            for i = 1, #crowd do order[#order + 1] = (i * (frame % 5 + 1)) % #crowd + 1 end
            for _, i in ipairs(order) do
                local c = crowd[i]
                if not c.walking and c.view.gameObject ~= nil then
                    c.walking = true
                    c.view:MoveTo(c.goal, function()
                        assert((c.view.pos - c.goal).sqrMagnitude < 1e-8, "a walk ends on its goal")
                        arrivals = arrivals + 1
                        c.view:Del()
                        Join(i)
                    end)
                end
                crowd[i].view:Update(1 / 10)
            end
        end
    )lua");
    ASSERT_TRUE(FramesUntil("ready == 6"));
    for (int frame = 0; frame < 120; ++frame) {
        // Tick steps the crowd by 0.1 s, and the engine frame after it lets the newcomers' loads
        // go on. 120 rounds make 12 s of walking over distances of 1 to 3.
        lua->Globals().GetFunction("Tick").Call<void>(frame);
        Frames(1);
    }
    lua->Run(R"lua(
        assert(arrivals >= 12, "every walker arrived, was replaced and walked again: " .. arrivals)
        for i = 1, #crowd do assert(crowd[i].view.gameObject ~= nil) end
    )lua");
}
