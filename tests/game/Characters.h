#pragma once

#include <string>

#include "ViewFixture.h"

namespace VeskTest {

/// The cast of the character tests, packed and registered (`ids` in Lua):
///   Hero      a skinned body 1.8 tall and 0.8 wide with an animator, the three weapon bones
///             "Bip001 Prop1" (its right hand, 1 up and 0.5 to its right), "Bip001 Prop2" (left
///             hand), "Bip001 Prop3" (the top of its head) and "back"; clips stand, run, hit, ride
///   Bare      the same body without weapon bones or "back"
///   Sword, Axe  weapons 1.2 long, held 0.3 from their lower end; Wing 1.6 wide; Horse 2 wide and
///             0.9 tall with its seat "back_" on top and an animator
///   HeroAnim  the body's controller: "trigger" (Int, -1) and "speed" (Float) parameters; stand
///             (a blend of idle and run on speed), city, hit and ride; stand -> hit while trigger is
///             3, over 0.1 s; hit -> stand at its end, over 0.1 s. HorseAnim: stand only
///   materials Grey (the body), Red, Yellow, Blue, Green, on the self-lit character shader, each
///             with an integer property "_Level" of 7
/// `hashes` maps stand, city, hit and ride (ids 1 to 4) to their state hashes.
struct Characters : ViewFixture {
    Characters() {
        ModelSource hero = Body(true);
        PackModel("MMO/Model/Hero", hero);
        PackModel("MMO/Model/Bare", Body(false));
        PackModel("MMO/Model/Sword", Stick(0.15f, -0.3f, 0.9f), false);
        PackModel("MMO/Model/Axe", Stick(0.4f, -0.3f, 0.9f), false);
        PackModel("MMO/Model/Wing", Stick(1.6f, -0.3f, 0.3f), false);
        ModelSource horse = Stick(2.0f, 0, 0.9f);
        horse.nodes.push_back({"back_", -1, 0, 0.9f, 0.1f});
        horse.clips.push_back({"idle", 1, {0, 0.9f, 0.1f}, {0, 0.9f, 0.1f}});
        PackModel("MMO/Model/Horse", horse);
        PackController("MMO/Anim/HeroAnim", hero, "Hero", R"({"name": "HeroAnim",
            "parameters": [{"name": "trigger", "type": "Int", "default": -1}, {"name": "speed", "type": "Float"}],
            "layers": [{"name": "Base Layer", "defaultState": "stand",
              "states": [{"name": "stand", "blend": {"parameter": "speed",
                            "motions": [{"clip": "Hero/stand", "threshold": 0}, {"clip": "Hero/run", "threshold": 1}]}},
                         {"name": "city", "motion": "Hero/stand"},
                         {"name": "hit", "motion": "Hero/hit"},
                         {"name": "ride", "motion": "Hero/ride"}],
              "transitions": [
                {"from": "stand", "to": "hit", "duration": 0.1,
                 "conditions": [{"parameter": "trigger", "mode": "Equals", "threshold": 3}]},
                {"from": "hit", "to": "stand", "hasExitTime": true, "exitTime": 1, "duration": 0.1}]}]})");
        PackController("MMO/Anim/HorseAnim", horse, "Horse", R"({"name": "HorseAnim",
            "parameters": [{"name": "trigger", "type": "Int", "default": -1}, {"name": "speed", "type": "Float"}],
            "layers": [{"name": "Base Layer", "defaultState": "stand",
              "states": [{"name": "stand", "motion": "Horse/idle"}]}]})");
        PackMaterial("MMO/Mat/Grey", 0.4f, 0.4f, 0.4f);
        PackMaterial("MMO/Mat/Red", 1, 0, 0);
        PackMaterial("MMO/Mat/Yellow", 1, 1, 0);
        PackMaterial("MMO/Mat/Blue", 0, 0, 1);
        PackMaterial("MMO/Mat/Green", 0, 1, 0);
        lua->Run(R"lua(
            SC = MMO.SC
            Flag = MMO.SC.Flag
            mgr = SC.SCVMgr.Instance
            hashes = Flag.StateFlagUtil.Init({stand = 1, city = 2, hit = 3, ride = 4})
            Flag.StateFlagUtil.StandID = hashes.stand
            Flag.StateFlagUtil.CityStandID = hashes.city
            Flag.StateFlagUtil.RideID = hashes.ride
            views = {}
            function update(dt)
                for _, v in pairs(views) do v:Update(dt) end
            end
            -- A dressed order: body, three weapons, wing and mount, with their controllers.
            function Dressed(done)
                local ob = mgr:GenOB()
                ob.modelPath, ob.matPath, ob.animPath = ids.Hero, ids.Grey, ids.HeroAnim
                ob.oneWeaponPath, ob.oneWeaponMatPath = ids.Sword, ids.Red
                ob.twoWeaponPath, ob.twoWeaponMatPath = ids.Sword, ids.Yellow
                ob.threeWeaponPath, ob.threeWeaponMatPath = ids.Sword, ids.Red
                ob.wingPath, ob.wingMatPath = ids.Wing, ids.Blue
                ob.ridePath, ob.rideMatPath, ob.rideAnimPath = ids.Horse, ids.Green, ids.HorseAnim
                ob.callback = done
                return ob
            end
            function AnimatorOf(tr)
                return tr.sceneObject:GetComponent("Tessel.Animator")
            end
            function Animator(view)
                return AnimatorOf(view:GetMount("Hero(Clone)"))
            end
            function ParentName(view, piece)
                return view:GetMount(piece).parent.sceneObject.name
            end
        )lua");
    }

    /// A body: "Hips" at the feet and "Spine" at half height carry the skin; the weapon bones and
    /// "back" hang from the spine when `dressed`.
    static ModelSource Body(bool dressed) {
        ModelSource m;
        m.width = 0.8f;
        m.top = 1.8f;
        m.skinned = true;
        m.nodes = {{"body"}, {"Hips"}, {"Spine", 1, 0, 0.9f, 0}};
        if (dressed) {
            // glTF's x is mirrored: -0.5 there is the body's right, +0.5 here.
            m.nodes.push_back({"Bip001 Prop1", 2, -0.5f, 0.1f, 0.1f});
            m.nodes.push_back({"Bip001 Prop2", 2, 0.5f, 0.1f, 0.1f});
            m.nodes.push_back({"Bip001 Prop3", 2, 0, 0.9f, 0.1f});
            m.nodes.push_back({"back", 2, 0, 0.3f, -0.1f});
        }
        m.clips = {{"stand", 2, {0, 0.9f, 0}, {0, 0.9f, 0}},
                   {"run", 2, {0, 0.9f, 0}, {0, 0.8f, 0}},
                   {"hit", 2, {0, 0.9f, 0}, {0.2f, 0.9f, 0}},
                   {"ride", 2, {0, 0.9f, 0}, {0, 0.9f, 0}}};
        return m;
    }

    /// A flat piece on a plain mesh.
    static ModelSource Stick(float width, float bottom, float top) {
        ModelSource m;
        m.width = width;
        m.bottom = bottom;
        m.top = top;
        m.nodes = {{"body"}};
        return m;
    }
};

}  // namespace VeskTest
