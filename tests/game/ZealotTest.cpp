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
    ASSERT_TRUE(FramesUntil("calls > 0"));
    Frames(3);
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
    lua->Run(R"lua(
        assert(Animator(hero):GetCurrentAnimatorStateInfo(0).fullPathHash == hashes.ride)
        hero:Ride(false, false)
        assert(not hero.inRide and not hero:GetMount("Horse(Clone)").sceneObject.activeSelf)
        assert(ParentName(hero, "Hero(Clone)") == hero.name)
        assert(math.abs(hero.height - 1.8) < 1e-4)
    )lua");
    Frames(2);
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
