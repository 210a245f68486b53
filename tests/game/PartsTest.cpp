/*
 * Checks, through Lua scripts, how a character's wing chooses its material, how integer overrides
 * on that material are applied and taken back, and that a fade ends when its body is taken off. An
 * order passed to ReadyToWork loads over several frames and its callback adds one to calls, so a
 * test waits for the next count before looking at the parts. Globals such as hero, blue and green
 * carry state from one script to the next. The wing's shared materials have a _Level of 7 of their
 * own, which is the value expected back whenever an override leaves them.
 */
#include <gtest/gtest.h>

#include "Characters.h"

using VeskTest::Characters;

// The wing's material as its renderer wears it.
static const char* kParts = R"lua(
    function WingMaterial(view)
        return view:GetMount("Wing(Clone)"):Find("body").sceneObject:GetComponent("Tessel.Renderer").sharedMaterial
    end
    ids.Disappear = Vesk.VeskEngine.Utils.StrForNH.AddStr("Q5/Character/Disappear")
    function Order(wingMat)
        local ob = Dressed(function() calls = calls + 1 end)
        ob.wingMatPath = wingMat
        return ob
    end
)lua";

TEST_F(Characters, IntegerOverridesFollowThePartAndGoBackWithTheMaterial) {
    // Defines WingMaterial and Order, which the later scripts call, so it has to run first.
    lua->Run(kParts);
    lua->Run(R"lua(
        calls = 0
        hero = mgr:GenSCV(1)
        views.hero = hero
        hero:SetWingInt("_Level", 3)  -- before anything has loaded
        hero:ReadyToWork(Order(ids.Blue))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 1"));
    // The 3 set before loading was kept and applied on arrival. The value is then raised to 4 so
    // that the next order shows the latest override moving on, not the first.
    lua->Run(R"lua(
        blue = WingMaterial(hero)
        assert(blue:GetFloat("_Level") == 3, "applied when the wing arrives")
        hero:SetWingInt("_Level", 4)
        assert(blue:GetFloat("_Level") == 4)
        hero:ReadyToWork(Order(ids.Green))  -- a new material for the wing
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 2"));
    // Blue is back at 7 while green carries the 4. After Dispose green is at 7 too, and the 2 set
    // on the empty character waits for the third order.
    lua->Run(R"lua(
        assert(blue:GetFloat("_Level") == 7, "the shared material it left has its own value back")
        green = WingMaterial(hero)
        assert(green ~= blue and green:GetFloat("_Level") == 4, "the override carries over")

        -- Emptying and deleting put the shared material back too, so other characters never see it.
        hero:Dispose()
        assert(green:GetFloat("_Level") == 7)
        hero:SetWingInt("_Level", 2)
        hero:ReadyToWork(Order(ids.Green))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 3"));
    // The reloaded wing wears the same green material, now at 2. Del must restore the 7 just as
    // Dispose did, because the material outlives the character.
    lua->Run(R"lua(
        assert(WingMaterial(hero) == green and green:GetFloat("_Level") == 2)
        hero:Del()
        views.hero = nil
        assert(green:GetFloat("_Level") == 7)
    )lua");
}

TEST_F(Characters, APartWearsTheSharedMaterialACopyOrAnotherShader) {
    lua->Run(kParts);
    lua->Run(R"lua(
        calls = 0
        hero = mgr:GenSCV(1)
        views.hero = hero
        hero:SetWingShader(0, true, false)  -- the choice a new part has: nothing changes
        hero:ReadyToWork(Order(ids.Blue))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 1"));
    // The first argument is a shader id, with 0 for none; the second picks the shared material or
    // a private copy, and the third the flash variant. An override of 9 on the copy leaves the
    // shared material at 7, and switching to another shader returns the copy to 7. The last switch
    // must give the very same shared object, not an equal one.
    lua->Run(R"lua(
        local shared = WingMaterial(hero)
        hero:SetWingShader(0, false, false)
        local copy = WingMaterial(hero)
        assert(copy ~= shared and copy.name == shared.name, "a private copy")
        hero:SetWingInt("_Level", 9)
        assert(copy:GetFloat("_Level") == 9 and shared:GetFloat("_Level") == 7)
        hero:SetWingShader(ids.Disappear, false, false)
        local faded = WingMaterial(hero)
        assert(faded.shader.name == "Q5/Character/Disappear", faded.shader.name)
        assert(copy:GetFloat("_Level") == 7, "the copy went back as it was")
        hero:SetWingShader(0, true, true)
        assert(WingMaterial(hero):GetFloat("_SpecIntensity") == 1, "the flash variant")
        hero:SetWingShader(0, true, false)
        assert(WingMaterial(hero) == shared)
    )lua");
}

TEST_F(Characters, AnOverrideCarriedToAnotherMaterialRestoresThatMaterialsOwnValue) {
    lua->Run(kParts);
    lua->Run(R"lua(
        calls = 0
        hero = mgr:GenSCV(1)
        views.hero = hero
        hero:ReadyToWork(Order(ids.Blue))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 1"));
    // The own value has to be read from each material as it is put on. Shared has 7 and the copy
    // 5: the override 9 moves from shared to the copy, becomes 3 there, and moves back, leaving
    // the copy at 5. Restoring a 7 remembered from the first material, or the 9 from the override,
    // would fail here. The copy is kept between switches, so its 5 can be checked again after
    // Dispose.
    lua->Run(R"lua(
        local shared = WingMaterial(hero)
        hero:SetWingShader(0, false, false)
        local copy = WingMaterial(hero)
        copy:SetInt("_Level", 5)  -- the copy's own value differs from the shared one's
        hero:SetWingShader(0, true, false)
        hero:SetWingInt("_Level", 9)
        assert(shared:GetFloat("_Level") == 9)

        hero:SetWingShader(0, false, false)
        assert(shared:GetFloat("_Level") == 7 and copy:GetFloat("_Level") == 9)
        hero:SetWingInt("_Level", 3)
        hero:SetWingShader(0, true, false)
        assert(copy:GetFloat("_Level") == 5, "the copy got back its own value: " .. copy:GetFloat("_Level"))
        assert(shared:GetFloat("_Level") == 3)

        hero:SetWingShader(0, false, false)
        hero:Dispose()
        assert(copy:GetFloat("_Level") == 5, "emptying restores the copy's own value")
        assert(shared:GetFloat("_Level") == 7)
    )lua");
}

TEST_F(Characters, TakingTheBodyOffEndsItsFade) {
    lua->Run(R"lua(
        ids.Disappear = Vesk.VeskEngine.Utils.StrForNH.AddStr("Q5/Character/Disappear")
        calls = 0
        hero = mgr:GenSCV(1)
        views.hero = hero
        hero:ReadyToWork(Dressed(function() calls = calls + 1 end))
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 1"));
    // The fade is a component on the body object, which still exists after the character has
    // changed to another model. A component left there would go on acting on a body the character
    // no longer wears. The second order has no wing or weapons, so the bare body is all it asks
    // for.
    lua->Run(R"lua(
        body = hero:GetMount("Hero(Clone)").sceneObject
        hero:SetBurn(ids.Disappear, 1, 0.5)
        assert(body:GetComponent("MMO.SC.Flag.DisappearPro") ~= nil)
        local ob = Dressed(function() calls = calls + 1 end)
        ob.modelPath = ids.Bare
        ob.wingPath, ob.oneWeaponPath, ob.twoWeaponPath, ob.threeWeaponPath = 0, 0, 0, 0
        hero:ReadyToWork(ob)
    )lua");
    ASSERT_TRUE(FramesUntil("calls == 2"));
    lua->Run(R"lua(
        assert(body:GetComponent("MMO.SC.Flag.DisappearPro") == nil, "the old body went back without its fade")
        hero:Del()
        views.hero = nil
    )lua");
}
