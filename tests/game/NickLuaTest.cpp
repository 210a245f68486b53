/*
 * Drives the name-plate manager from Lua and checks the results through its C++ accessors. Between
 * script chunks the C++ side runs frames, because atlases load and numbers fly only as frames
 * pass. Lua globals such as mgr, one, hero and pad carry objects from one chunk to the next, so
 * the chunks of a test depend on their order.
 */
#include <gtest/gtest.h>

#include "NickFixture.h"
#include "engine/script/ScriptMachine.h"
#include "game/sc/SCVMgr.h"

using namespace VeskTest;

namespace {

struct NickLua : NickFixture {
    // As a member of the derived fixture, the machine is built after the NickFixture constructor
    // has registered the types and set up the managers, and is destroyed before that base.
    // GoogleTest makes a new fixture for each test, so globals last across Run calls but not
    // across tests.
    Tessel::ScriptMachine lua;
};

}  // namespace

TEST_F(NickLua, ScriptsRegisterDigitsFlyNumbersAndTuneTheConstants) {
    PreparePlaceholder();
    PackAtlas("Nums", {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"}, 10, 20);
    // Script arrays count from 1 but FlyNum levels count from 0, so D.step[3] is level 2. For the
    // projection, the camera at (0, 1, -10) looks along +z, so (0, 1, 0) falls on the screen
    // centre, 640 / 2 and 360 / 2, at depth 10.
    lua.Run(R"lua(
        local N = MMO.NickUI
        local D = N.NickDefine
        assert(D.resNum == 2 and not pcall(function() D.resNum = 3 end), "resNum is a constant")
        assert(D.bgAtlas == "Global_Common" and D.bgName == "main_task_team_bg" and D.bloodName == "main_task_pro")
        assert(D.prepareAtlas == "Icon_PreSprite" and D.prepareName == "PreSprite_default")
        assert(#D.step == 3 and D.step[1].step == 3 and math.abs(D.step[3].time[1] - 0.3) < 1e-6)
        assert(math.abs(D.step[2].scale[1][1] + 18.095238) < 1e-4 and D.step[1].speed[3] == Tessel.Vector3(1, 1, 1))
        assert(D.time[2] == 1 and D.length == 3 and D.commonScale == 2 and D.superScale == 2.25)
        D.resPath[2] = 42
        assert(D.resPath[2] == 42, "an array field writes through")
        D.resPath[2] = 0

        mgr = N.NickMgr.Instance
        for d = 0, 9 do mgr:InitSprite(100 + d, "Nums", "n" .. d) end
        local ok, err = pcall(mgr.FlyNum, mgr, 12, 100, {}, false, Tessel.Vector3(0, 1, 0), Tessel.Vector3(0, 1, 0), 0, 0, 5, 1)
        assert(not ok and err:find("NickMgr.FlyNum") and err:find("level"), err)
        ok, err = pcall(mgr.FlyNum, mgr, 12, 100, {7}, false, Tessel.Vector3(0, 1, 0), Tessel.Vector3(0, 1, 0), 0, 0, 0, 1)
        assert(not ok and err:find("sprite id 7"), err)
        ok, err = pcall(mgr.GetImage, mgr, 55)
        assert(not ok and err:find("not registered"), err)

        -- The conversions are the cameras' own.
        local main = mgr.main
        local p = N.NickDefine.WorldToScreen(Tessel.Vector3(0, 1, 0), main)
        assert(math.abs(p.x - 320) < 1e-3 and math.abs(p.y - 180) < 1e-3 and math.abs(p.z - 10) < 1e-3, tostring(p))
        local back = N.NickDefine.ScreenToCanvas(Tessel.Vector3(320, 180, 10), main)
        assert(math.abs(back.y - 1) < 1e-3 and math.abs(back.z) < 1e-3, tostring(back))
        ok, err = pcall(function() mgr.ui = nil end)
        assert(not ok, "a camera may be replaced, not removed")
    )lua");
    // InitSprite was called before the atlas had loaded, and loading needs frames, so the flight
    // waits for it.
    ASSERT_TRUE(FramesUntil([] { return Vesk::VeskEngine::UI::USpriteMgr::Instance()->IsRegistered("Nums"); }));
    lua.Run(R"lua(
        mgr:FlyNum(305, 100, {}, false, Tessel.Vector3(0, 1, 0), Tessel.Vector3(0, 100, 0), 0, 0, 2, 1)
        one = MMO.NickUI.NickOne()
        one:SetInfo(mgr.main.transform)
        one:GetNum(7, 100, {}, true)
        one.pos = Tessel.Vector3(3, 4, 5)
        assert(one.pos.x == 3 and one.pos.y == 4, tostring(one.pos))
        one:Del()
    )lua");
    // Only the number from FlyNum counts as flying; the script's own was built with GetNum and
    // never launched.
    EXPECT_EQ(Nick().flyingCount(), 1);
    // At 1/30 s a frame, 26 frames are 0.867 s and 28 are 0.933 s. The two checks stand either
    // side of the end and avoid frame 27, where rounding could decide.
    Frames(26);  // level 2 lasts 0.9 s
    EXPECT_EQ(Nick().flyingCount(), 1);
    Frames(2);
    EXPECT_EQ(Nick().flyingCount(), 0);
    EXPECT_EQ(Nick().nickCount(), 2);  // the flown one and the script's own
    lua.Run(R"lua(
        mgr:ClearOne()
        mgr:Clear()
        mgr:Destroy()
        local ok, err = pcall(mgr.GetRect, mgr)
        assert(not ok and err:find("destroyed"), err)
    )lua");
}

TEST_F(NickLua, ScriptsBindPlatesToTheirViewsAndGiveThemBackBeforeTheViews) {
    PreparePlaceholder();
    // Fills NickDefine.resPath for types 0 and 1, so it must come before any bind; type 2 is then
    // out of range.
    PackPlates();
    // The base fixture does not set up the view manager, which the script reads through
    // SCVMgr.Instance.
    MMO::SC::SCVMgr::Init();
    lua.Run(R"lua(
        local views = MMO.SC.SCVMgr.Instance
        hero = views:GenSCV(1)
        hero:BindCollider(42)
        hero.pos = Tessel.Vector3(1, 0, 2)
        local nick = MMO.NickUI.NickMgr.Instance
        local ok, err = pcall(nick.BindHeadPad, nick, hero, 2)
        assert(not ok and err:find("BindHeadPad") and err:find("plate type 2"), err)
        pad = nick:BindHeadPad(hero, 1)
        pad:SetText("Ardent")
        pad:SetShow({ true, true, true, false, false, false, false })
        ok, err = pcall(pad.SetShow, pad, { true, true })
        assert(not ok and err:find("7 are needed"), err)
        hero.visible = false
        assert(not pad.visible, "the view tells its plate")
    )lua");
    Frames(10);
    // Frame() has no step for the views, so the script drives this one. Lua's / is float division,
    // so 1 / 30 is not zero.
    for (int i = 0; i < 5; ++i) lua.Run("hero:Update(1 / 30)");
    // The view was hidden earlier and its plate with it. That state must not stay on the plate,
    // since the next bind of type 1 hands out the same object.
    lua.Run(R"lua(
        pad:Del()
        assert(pad.visible, "a plate goes back visible")
        hero:Del()
        local nick = MMO.NickUI.NickMgr.Instance
        local ok, err = pcall(nick.BindHeadPad, nick, hero, 1)
        assert(not ok and err:find("deleted"), tostring(err))
        local again = MMO.NickUI.NickMgr.Instance:BindHeadPad(MMO.SC.SCVMgr.Instance:GenSCV(0), 1)
        assert(again == pad, "the spare plate of its type comes back")
    )lua");
    EXPECT_EQ(Nick().padInUseCount(), 1);
}

TEST_F(NickLua, ANumberGivenBackWhileInFlightLandsAndIsPooledOnce) {
    PreparePlaceholder();
    RegisterDigits();
    lua.Run(R"lua(
        mgr = MMO.NickUI.NickMgr.Instance
        one = MMO.NickUI.NickOne()
        one:SetInfo(mgr.main.transform)
        one:GetNum(12, 100, {200}, false)
        one:Del()
        one:Del()
        mgr:RecycleNickOne(one)
    )lua");
    EXPECT_EQ(Nick().nickCount(), 1) << "given back three times, pooled once";
    // Taken while the number is pooled, as the baseline for the count after the mid-flight return.
    const auto rects = Nick().rectCount();
    lua.Run(R"lua(
        -- The spare number flies now; the script's stale reference gives it back mid-flight.
        mgr:FlyNum(345, 100, {200}, false, Tessel.Vector3(0, 1, 0), Tessel.Vector3(0, 100, 0), 0, 0, 0, 1)
    )lua");
    ASSERT_EQ(Nick().flyingCount(), 1);
    // An empty pool shows that the flight took the spare, so the script's reference now points at
    // the flying number.
    ASSERT_EQ(Nick().nickCount(), 0);
    lua.Run("mgr:RecycleNickOne(one)");
    EXPECT_EQ(Nick().flyingCount(), 0) << "a number given back stops flying";
    EXPECT_EQ(Nick().nickCount(), 1);
    EXPECT_EQ(Nick().rectCount(), rects);
    // Id 105 starts with its model alone, so the flight gets a copy and one stays pooled; the
    // return makes two.
    EXPECT_EQ(Nick().SpriteCountOf(105), 2) << "its images came back: the first digit 5 shown, beside its model";
    // Level 0 lasts 0.8 s and 30 frames are 1 s, so this runs past the landing time, when a second
    // pooling would show.
    Frames(30);
    EXPECT_EQ(Nick().nickCount(), 1);
    lua.Run(R"lua(
        one:SetInfo(mgr.main.transform)  -- set up again by the script while pooled: it is the script's
        mgr:FlyNum(6, 100, {}, false, Tessel.Vector3(0, 1, 0), Tessel.Vector3(0, 100, 0), 0, 0, 0, 1)
    )lua");
    // SetInfo took the script's number out of the pool, so FlyNum had to make another.
    EXPECT_EQ(Nick().nickCount(), 0);
    EXPECT_EQ(Nick().flyingCount(), 1);
    Frames(30);
    EXPECT_EQ(Nick().nickCount(), 1) << "the flown number, a new one";
    lua.Run("one:Del()");
    EXPECT_EQ(Nick().nickCount(), 2);
}
