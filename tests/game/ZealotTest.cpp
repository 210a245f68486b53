/*
 * Follows a dressed avatar view through its whole life: pieces hung at their bones, riding,
 * changed orders, failed pieces, use after deletion and the tracking of animator states. Orders
 * come from Dressed and are changed field by field before ReadyToWork; pieces load over several
 * frames, and the order's callback marks the end, whether it succeeded or failed. The scripts
 * therefore count callbacks in the global `calls`, and the C++ side waits on that count before the
 * next script looks at the view. Handles to the view and its parts also stay in globals, so later
 * scripts can tell a kept piece from a reloaded one.
 */
#include <gtest/gtest.h>

#include "Characters.h"

using VeskTest::Characters;

TEST_F(Characters, ADressedCharacterHangsEachPieceAtItsBoneAndRidesOnTheSeat) {
    lua->Run(R"lua(
        calls = 0
        hero = mgr:GenSCV(SC.SCDefine.ZealotType)
        views.hero = hero
        assert(hero:GetSCVType() == 1)
        hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
    )lua");
    // Waits for any call and then runs three more frames, so that a second callback for the same
    // order would show up as a count above 1.
    ASSERT_TRUE(FramesUntil("calls > 0"));
    Frames(3);
    // Each of the three props holds exactly one sword. Riding changes the size from the body's 1.8
    // to 1.8 * 0.6 for the seated rider plus 0.9 for the mount, which is 1.98. The mount is loaded
    // along with the rest but stays inactive until Ride shows it.
    lua->Run(R"lua(
        assert(calls == 1, calls)
        assert(ParentName(hero, "Sword(Clone)") == "Bip001 Prop3", "the last sword found is the third")
        local root = hero.gameObject.transform
        local pieces = {}
        for _, bone in ipairs({"Bip001 Prop1", "Bip001 Prop2", "Bip001 Prop3"}) do
            local at = hero:GetMount(bone)
            assert(at.childCount == 1, bone)
            pieces[#pieces + 1] = at:GetChild(0).sceneObject.name
        end
        assert(pieces[1] == "Sword(Clone)" and pieces[2] == "Sword(Clone)" and pieces[3] == "Sword(Clone)")
        assert(ParentName(hero, "Wing(Clone)") == "back")
        assert(hero:GetMount("Horse(Clone)").parent == root, "the mount stands under the root")
        assert(not hero:GetMount("Horse(Clone)").sceneObject.activeSelf, "and is hidden while nobody rides")
        assert(hero:GetMount("Hero(Clone)").parent == root)
        assert(math.abs(hero.height - 1.8) < 1e-4 and math.abs(hero.radius - 0.4) < 1e-4, hero.height)
        assert(not hero.inRide)

        hero:Ride(true)
        assert(hero.inRide and hero:GetMount("Horse(Clone)").sceneObject.activeSelf)
        assert(ParentName(hero, "Hero(Clone)") == "back_", "the rider sits on the seat")
        assert(math.abs(hero.height - (1.8 * 0.6 + 0.9)) < 1e-4, hero.height)
    )lua");
    Frames(2);
    // The second argument of Ride decides about the animation only. With false the rider still
    // leaves the seat, the mount is hidden and the height returns to 1.8, but the ride state plays
    // on, as the next check finds.
    lua->Run(R"lua(
        assert(Animator(hero):GetCurrentAnimatorStateInfo(0).fullPathHash == hashes.ride)
        hero:Ride(false, false)
        assert(not hero.inRide and not hero:GetMount("Horse(Clone)").sceneObject.activeSelf)
        assert(ParentName(hero, "Hero(Clone)") == hero.name)
        assert(math.abs(hero.height - 1.8) < 1e-4)
    )lua");
    Frames(2);
    // Mounting and dismounting again without the second argument does ask for standing, which the
    // check two frames later tells apart from the case before.
    lua->Run(R"lua(
        assert(Animator(hero):GetCurrentAnimatorStateInfo(0).fullPathHash == hashes.ride,
               "dismounting without standing keeps the state")
        hero:Ride(true)
        hero:Ride(false)
    )lua");
    Frames(2);
    lua->Run(R"lua(
        assert(Animator(hero):GetCurrentAnimatorStateInfo(0).fullPathHash == hashes.stand)
        hero:Del()
        views.hero = nil
        assert(mgr:GenSCV(1) == hero, "a deleted view is the next of its kind")
        assert(mgr:GenSCV(2) ~= hero)
    )lua");
}

TEST_F(Characters, ANewOrderReloadsOnlyThePiecesWhoseIdsChanged) {
    lua->Run(R"lua(
        calls = 0
        hero = mgr:GenSCV(1)
        views.hero = hero
        hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
    )lua");
    // `calls` runs on through the whole test, one callback for each of the four orders, so each
    // wait names the total reached so far.
    ASSERT_TRUE(FramesUntil("calls == 1"));
    // Body, second weapon, animator and controller are remembered here, and the order differs in
    // the first weapon only. Comparing them by identity afterwards proves that the unchanged
    // pieces were kept and not loaded again as equal copies.
    lua->Run(R"lua(
        body = hero:GetMount("Hero(Clone)")
        left = hero:GetMount("Bip001 Prop2"):GetChild(0)
        animator = Animator(hero)
        controller = animator.runtimeAnimatorController
        hero:Ride(true)
        local ob = Dressed(function() calls = calls + 1 end)
        ob.oneWeaponPath = ids.Axe
        hero:ReadyToWork(ob)
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 2"));
    // An id of 0 means no such piece. The view keeps its riding flag through an order without a
    // mount: the body goes back under the root at 1.8, and once an order brings a mount again, the
    // rider is seated without another call to Ride.
    lua->Run(R"lua(
        assert(hero:GetMount("Hero(Clone)") == body, "the same body")
        assert(Animator(hero) == animator and animator.runtimeAnimatorController == controller, "still bound")
        assert(hero:GetMount("Bip001 Prop2"):GetChild(0) == left, "the same second weapon")
        assert(ParentName(hero, "Axe(Clone)") == "Bip001 Prop1", "the new weapon in the right hand")
        assert(hero.inRide and ParentName(hero, "Hero(Clone)") == "back_", "still riding the same mount")

        -- Riding without a mount only sets the flag; the next mount is mounted at once.
        local ob = Dressed(function() calls = calls + 1 end)
        ob.ridePath, ob.rideMatPath, ob.rideAnimPath = 0, 0, 0
        hero:ReadyToWork(ob)
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 3"));
    lua->Run(R"lua(
        assert(hero.inRide and hero:GetMount("Horse(Clone)") == nil)
        assert(ParentName(hero, "Hero(Clone)") == hero.name and math.abs(hero.height - 1.8) < 1e-4)
        hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 4"));
    // The height is the riding one again, 1.8 * 0.6 + 0.9 = 1.98. SetRideID while riding changes
    // the playing state without a new Ride.
    lua->Run(R"lua(
        assert(ParentName(hero, "Hero(Clone)") == "back_" and math.abs(hero.height - 1.98) < 1e-4, hero.height)
        hero:SetRideID(hashes.hit)
    )lua");
    Frames(2);
    lua->Run(R"lua(
        assert(Animator(hero):GetCurrentAnimatorStateInfo(0).fullPathHash == hashes.hit, "the new riding state plays")
        hero:CheckRide()
    )lua");
    EXPECT_TRUE(Logged("inRide:True"));
}

// One unusable piece gives up the whole order: the callback still comes once, the pieces already
// loaded go back, and the size falls to the default 2 and 1. The first two rows also show an order
// of work: a body without mount points is reported for the wing first, and for the first weapon
// only when there is no wing.
TEST_F(Characters, AFailedPieceEndsWithTheCallbackAndAnEmptyView) {
    const struct {
        const char* order;  // Lua statements changing `ob`, a dressed order
        const char* log;    // a line logged on the way, or ""
    } cases[] = {
        {"ob.modelPath = ids.Bare", "找不到挂载点Bare(Clone) back"},
        {"ob.modelPath, ob.wingPath = ids.Bare, 0", "找不到挂载点Bare(Clone) Bip001 Prop1"},
        {"ob.ridePath = ids.Sword", "找不到挂载点Sword(Clone) back_"},
        {"ob.modelPath = 0", ""},
        {"ob.animPath = ids.Grey", "MMO/Mat/Grey isn't Tessel.AnimatorController or body has no Animator"},
        {"ob.modelPath, ob.animPath = ids.Wing, ids.HeroAnim", "or body has no Animator"},
        {"ob.wingMatPath = ids.Wing", "(MMO/Model/Wing) is not Material"},
    };
    // One view goes through all the cases, so anything a failure left behind would spoil the good
    // order that follows it or the next case.
    lua->Run("hero = mgr:GenSCV(1); views.hero = hero");
    for (const auto& c : cases) {
        // The log is taken at the start of each case, because the text of one row can be part of
        // another's: the line for the wrong controller also ends in "or body has no Animator", and
        // a leftover would pass for the next row.
        TakeLines();
        // The row's statements are spliced into the same chunk, since `ob` is a local and a
        // separate Run could not see it.
        lua->Run(std::string(R"lua(
            calls, heightInCallback = 0, nil
            local ob = Dressed(function() calls = calls + 1; heightInCallback = hero.height end)
        )lua") + c.order +
                 "\nhero:ReadyToWork(ob)");
        ASSERT_TRUE(FramesUntil("calls > 0")) << c.order;
        if (*c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.order;
        }
        // Two more frames give a second callback or a late piece the chance to show before the
        // count and the empty root are checked.
        Frames(2);
        lua->Run(R"lua(
            assert(calls == 1)
            assert(hero.height == 2 and hero.radius == 1, hero.height)
            assert(hero.gameObject.transform.childCount == 0, "every piece went back")
        )lua");
        // The view and the pools stay sound: a good order dresses the same view.
        lua->Run(R"lua(
            calls = 0
            hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
        )lua");
        ASSERT_TRUE(FramesUntil("calls > 0")) << c.order;
        // Dispose takes the pieces off but leaves the view live, so the next case can use it
        // without a new GenSCV.
        lua->Run(R"lua(
            assert(ParentName(hero, "Wing(Clone)") == "back" and math.abs(hero.height - 1.8) < 1e-4)
            hero:Dispose()
            assert(hero.height == 2 and hero.gameObject.transform.childCount == 0)
        )lua");
    }
}

// When the callback runs, the view may already belong to someone else or hold a newer order, so
// nothing may touch the view afterwards on behalf of the old one.
TEST_F(Characters, ACallbackMayDeleteItsViewOrSendItANewOrder) {
    lua->Run(R"lua(
        calls = 0
        hero = mgr:GenSCV(1)
        hero:ReadyToWork(Dressed(function()
            calls = calls + 1
            hero:Del()
        end))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 1"));
    // Frames after the deletion, so that any work still due for the old order would run into the
    // pooled view before the pool is counted.
    Frames(3);
    EXPECT_EQ(MMO::SC::SCVMgr::Instance()->scvCount(1), 1);
    lua->Run(R"lua(
        assert(mgr:GenSCV(1) == hero, "back in its pool once")
        assert(mgr:GenSCV(1) ~= hero)
        views.hero = hero
        -- A failed order whose callback sends a good one: the new order is not emptied by the old failure.
        local bad = Dressed(function()
            calls = calls + 1
            local ob = Dressed(function() calls = calls + 1 end)
            ob.oneWeaponPath = ids.Axe
            hero:ReadyToWork(ob)
        end)
        bad.wingMatPath = ids.Wing
        hero:ReadyToWork(bad)
    )lua");
    // The count stands at 1 from the first part. The failed order makes it 2, and the good order
    // sent from that callback makes it 3.
    ASSERT_TRUE(FramesUntil("calls == 3"));
    Frames(2);
    lua->Run(R"lua(
        assert(ParentName(hero, "Axe(Clone)") == "Bip001 Prop1" and ParentName(hero, "Wing(Clone)") == "back")
        assert(math.abs(hero.height - 1.8) < 1e-4)
    )lua");
}

TEST_F(Characters, BadInputRaisesAndLeavesThePoolsSound) {
    // A bad id raises inside ReadyToWork itself and not later during loading, and the view then
    // still takes a good order. StateFlagUtil.Init refuses two names for one id before it gives up
    // the old maps: the hit state still has the id 3. Raises searches for plain text, so signs in
    // a message are not read as a pattern.
    lua->Run(R"lua(
        local function Raises(f, text)
            local ok, err = pcall(f)
            assert(not ok, "no error")
            assert(err:find(text, 1, true), err)
        end
        Raises(function() mgr:GenSCV(3) end, "a view kind is 0, 1 or 2, not 3")
        Raises(function() mgr:GenSCV(-1) end, "not -1")
        Raises(function() Flag.StateFlagUtil.Init({a = 1, b = 1}) end, "the state id 1 is given to two states")
        assert(Flag.StateFlagUtil.Hash2ID(hashes.hit) == 3, "a failed Init keeps the maps")

        hero = mgr:GenSCV(1)
        local ob = Dressed(nil)
        ob.wingPath = 99999
        Raises(function() hero:ReadyToWork(ob) end, "no text has the id 99999")
        ob.wingPath = -4
        Raises(function() hero:ReadyToWork(ob) end, "is not negative, and -4 is")
        Raises(function() hero:SetShader(99999) end, "no text has the id 99999")
        calls = 0
        hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
        views.hero = hero
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 1"));
    // Del may be repeated without an error, whereas the other uses tried here raise, reading the
    // name included. The view is taken out of `views` before it is deleted.
    lua->Run(R"lua(
        local function Deleted(f)
            local ok, err = pcall(f)
            assert(not ok and err:find("deleted", 1, true), tostring(err))
        end
        views.hero = nil
        hero:Del()
        hero:Del()
        Deleted(function() hero.pos = Tessel.Vector3(1, 0, 0) end)
        Deleted(function() return hero.name end)
        Deleted(function() hero:PlayAnim(hashes.hit) end)
        Deleted(function() hero:MoveTo(Tessel.Vector3(1, 0, 0), nil) end)
        Deleted(function() hero:Ride(true) end)
        Deleted(function() hero:Update(0.1) end)
        Deleted(function() hero:ReadyToWork(mgr:GenOB()) end)
        Deleted(function() hero:BindCollider(7) end)
        Deleted(function() hero:Dispose() end)
        Deleted(function() hero.height = 3 end)
        Deleted(function() hero.radius = 3 end)
        Deleted(function() hero.myPad = nil end)
        Deleted(function() hero:CheckRide() end)
    )lua");
    EXPECT_EQ(MMO::SC::SCVMgr::Instance()->scvCount(1), 1) << "a second Del does not pool the view twice";
    // The pool hands out the same object, so the old handle works again from here on. A script
    // that keeps a handle after Del may find itself holding the next user's view.
    lua->Run(R"lua(
        assert(mgr:GenSCV(1) == hero)
        assert(hero.height == 2 and hero.visible, "set up again like a new view")
    )lua");
}

// A request travels through the controller's integer "trigger": it holds the id of the state asked
// for, 3 for hit and 1 for standing, and goes back to -1 once the controller has arrived there.
TEST_F(Characters, StateTrackingFollowsTheControllersTransitions) {
    lua->Run(R"lua(
        calls = 0
        hero = mgr:GenSCV(1)
        views.hero = hero
        hero:PlayAnim(hashes.hit)  -- before the controller is bound: played once it is
        hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 1"));
    lua->Run(R"lua(
        local a = Animator(hero)
        local info = a:GetCurrentAnimatorStateInfo(0)
        assert(info.fullPathHash == hashes.hit and info.normalizedTime >= 0.9, info.normalizedTime)
        assert(a:GetInteger("trigger") == -1)
        assert(not hero.canChangeState)
    )lua");
    ASSERT_TRUE(FramesUntil("hero.canChangeState")) << "the hit runs out into standing";
    // Quitting a state that is neither playing nor requested must not raise the trigger, or the
    // view would be sent to standing for nothing. SetAnim for another state only raises it; the
    // controller makes the change over the next frames.
    lua->Run(R"lua(
        assert(hero.canPlayHit)
        hero:QuitAnim(hashes.ride)  -- neither current nor requested: nothing
        hero:SetAnim(hashes.hit)
        assert(Animator(hero):GetInteger("trigger") == 3, "the request raises the trigger")
    )lua");
    Frames(2);
    lua->Run(R"lua(
        local a = Animator(hero)
        assert(a:IsInTransition(0) and a:GetInteger("trigger") == 3, "raised until the controller arrives")
    )lua");
    ASSERT_TRUE(FramesUntil("Animator(hero):GetInteger('trigger') == -1"));
    // Asking for the state that is already playing restarts it directly and leaves the trigger at
    // -1, so no transition starts. During the hit neither a new state nor another hit is allowed.
    lua->Run(R"lua(
        local a = Animator(hero)
        assert(a:GetCurrentAnimatorStateInfo(0).fullPathHash == hashes.hit and not a:IsInTransition(0))
        assert(not hero.canChangeState and not hero.canPlayHit)
        hero:SetAnim(hashes.hit)  -- the current state restarts from 0 without the trigger
        assert(a:GetInteger("trigger") == -1)
        assert(a:GetCurrentAnimatorStateInfo(0).normalizedTime < 0.05)
        hero:QuitAnim(hashes.hit)
        assert(a:GetInteger("trigger") == 1, "quitting asks for standing")
    )lua");
    ASSERT_TRUE(FramesUntil("hero.canChangeState"));
    lua->Run(R"lua(
        hero:SetMixValue(1, 0.25)
        hero:SetMixValue(1, 0.25)  -- the same blend runs on
    )lua");
    // 4 frames are 0.133 s, and 0.133 / 0.25 = 0.53 of the way from 0 to 1. The wide bounds leave
    // room for a frame more or less.
    Frames(4);
    lua->Run(R"lua(
        local speed = Animator(hero):GetFloat("speed")
        assert(speed > 0.3 and speed < 0.7, speed)
        assert(hero.canChangeState and not hero.canPlayHit, "not standing still")
        assert(AnimatorOf(hero:GetMount("Horse(Clone)")):GetFloat("speed") == speed,
               "the mount blends with its rider")
    )lua");
    Frames(4);  // 8 frames of 1/30 s cover the quarter second
    // A duration of 0 sets the blend at once, without a frame, and standing still allows a hit
    // again.
    lua->Run(R"lua(
        assert(Animator(hero):GetFloat("speed") == 1)
        hero:SetMixValue(0, 0)
        assert(Animator(hero):GetFloat("speed") == 0 and hero.canPlayHit)
    )lua");
}
