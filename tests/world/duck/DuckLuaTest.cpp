/*
 * Drives the duck loader from Lua scripts and checks the results from both the scripts and C++.
 * Each test registers a model, requests it through a client, runs frames from C++ so that the load
 * can finish, then inspects what the client's callback recorded. Names shared between scripts (id,
 * client, got) are Lua globals, because a local ends with the lua.Run chunk that declares it.
 */
#include <gtest/gtest.h>

#include "DuckFixture.h"
#include "engine/script/ScriptMachine.h"

namespace {

struct DuckLua : VeskTest::DuckFixture {
    // As a member of the derived fixture, the machine is destroyed before DuckFixture is torn
    // down.
    Tessel::ScriptMachine lua;
};

}  // namespace

TEST_F(DuckLua, ScriptsLoadThroughASimpleClientAndTuneTheLoader) {
    Model("MMO/Model/Box");
    lua.Run(R"lua(
        local G = Vesk.VeskEngine.Game
        local D = G.DuckDefine
        assert(D.ResType_Normal == 1 and D.ResType_UI == 2 and D.ResType_NoCache == 3)
        assert(D.loadDis == 20 and D.minLoad and D.Rc_NumArr[1] == -1 and D.Rc_CountArr[1] == 1)
        assert(not pcall(function() D.loopCount = 3 end), "constants are read only")
        D.loadDis = 4
        D.Rc_Len = 9  -- rows beyond the arrays are ignored
        id = Vesk.VeskEngine.Utils.StrForNH.AddStr("MMO/Model/Box")
        far = Tessel.SceneObject("far")
        far.transform.position = Tessel.Vector3(6, 0, 0)
        got = {}
        client = G.DuckLoadMgr.Instance:SimpleLoad(far.transform, function(ob) got[#got + 1] = ob or false end, 1)
        client:ReadyToWork(id)
        local ok, err = pcall(client.ReadyToWork, client, -1)
        assert(not ok and err:find("no resource id"), err)
    )lua");
    // The target is 6 units away and the limit is 4, so thirty frames must pass without a
    // callback. Raising the limit to 10 then lets the same waiting request through, with no second
    // ReadyToWork.
    Frames(30);
    EXPECT_EQ(Define::loadDis, 4);
    lua.Run(R"lua(
        assert(#got == 0, "6 is beyond the load distance of 4")
        Vesk.VeskEngine.Game.DuckDefine.loadDis = 10
    )lua");
    Frames(5);
    lua.Run(R"lua(
        assert(#got == 1 and got[1].name == "Box(Clone)", tostring(got[1]))
        client:Del()
    )lua");
    // Del hands the loaded copy back to the loader, which keeps it as one cached object.
    EXPECT_EQ(Define::cacheCount, 1);
}

TEST_F(DuckLua, ASimpleClientStandsWhereALengthOrALoadClientIsAsked) {
    Model("MMO/Model/Box");
    lua.Run(R"lua(
        local G = Vesk.VeskEngine.Game
        id = Vesk.VeskEngine.Utils.StrForNH.AddStr("MMO/Model/Box")
        got = {}
        client = G.DuckLoadMgr.Instance:SimpleLoad(nil, function(ob) got[#got + 1] = ob or false end, 1)
        -- A second handle that reports to the same client, as a script's own view would.
        handle = G.DuckLoadMgr.Instance:GenDuckResult(client, client, 1, "mine")
        assert(handle.param == "mine" and handle:GetLen(nil) == 0)
        handle:ReadyToWork(id)
    )lua");
    // Polls the script's table once loading is under way, since the number of frames needed isn't
    // fixed.
    ASSERT_TRUE(FramesUntil([&] { return lua.Load("return #got > 0", "=t").Call<bool>(); }));
    lua.Run(R"lua(
        assert(#got == 1 and got[1] == false, "the client combines its own, empty handle: " .. tostring(got[1]))
        assert(handle.done and handle.ob == nil, "the handle's request is complete but not yet made current")
        handle:Combine()
        assert(handle.ob.name == "Box(Clone)", tostring(handle.ob))
        handle:Del()
        client:Del()
    )lua");
}
