#include <gtest/gtest.h>

#include "NickFixture.h"
#include "engine/script/ScriptMachine.h"

using namespace VeskTest;

namespace {

struct NickLua : NickFixture {
    Tessel::ScriptMachine lua;
};

}  // namespace

TEST_F(NickLua, ScriptsRegisterDigitsFlyNumbersAndTuneTheConstants) {
    PreparePlaceholder();
    PackAtlas("Nums", {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"}, 10, 20);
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
    EXPECT_EQ(Nick().flyingCount(), 1);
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
