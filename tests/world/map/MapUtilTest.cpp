/*
 * Exercises MapUtil's static calls against a small scene that the fixture builds afresh for each
 * test. The constructor first sets MapUtil's static names and clears its registrations, then makes
 * the Hall scene active and fills it with roots; the order of creation decides the index by which
 * the tests reach a root. The tests look objects up by path, register, show, hide and forget a
 * scene's roots, measure clips, and switch walls and the camera effect. They check the engine
 * objects afterwards as well as the return values, since much of the work is a side effect.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"
#include "world/map/MapFixture.h"
#include "world/map/MapUtil.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::Game;
using namespace Tessel;

namespace {

/// Stands in for the distortion-and-bloom camera effect, whose settings are set by name.
class BloomProbe : public Component {
public:
    float Threshold = 0, Radius = 0;
    bool HighQuality = false;
};

// The lengths of this clip and the next differ, so a measured length shows which clips were
// counted: 2.5 for show, 1 for idle, 3.5 for both.
const char* const ShowJson = R"({"name": "show", "wrapMode": "Once", "length": 2.5, "curves": []})";
const char* const IdleJson = R"({"name": "idle", "wrapMode": "Loop", "length": 1, "curves": []})";
// The show state is the one thing this controller has over PropJson, which declares the same
// parameters and the same idle state.
const char* const RoleJson = R"({"name": "role",
  "parameters": [{"name": "click", "type": "Trigger"}, {"name": "idle", "type": "Trigger"}], "layers": [{"name": "Base", "defaultState": "idle",
    "states": [{"name": "idle", "motion": "idle"}, {"name": "show", "motion": "show"}]}]})";
const char* const PropJson = R"({"name": "prop",
  "parameters": [{"name": "click", "type": "Trigger"}, {"name": "idle", "type": "Trigger"}], "layers": [{"name": "Base", "defaultState": "idle",
    "states": [{"name": "idle", "motion": "idle"}]}]})";

/// A hall scene: "Stage" (a role animator below it), "Props" twice (the second holds Lamp/Bulb and
/// a prop animator), "Obstacles" with two walls, a camera and a trail.
struct SceneUtils : MapFixture {
    Scene* hall = nullptr;
    Animator* role = nullptr;
    Animator* prop = nullptr;
    TrailRenderer* trail = nullptr;

    SceneUtils() {
        // A new fixture is built for each test, so this description is registered again each time.
        // SetCameraState's values reach the probe through these field strings, so they must match
        // the names MapUtil uses.
        DescribeComponent<BloomProbe>(TypeRegistry::Instance(), "Test.BloomProbe")
            .Base<Component>()
            .Field<&BloomProbe::Threshold>("Threshold")
            .Field<&BloomProbe::Radius>("Radius")
            .Field<&BloomProbe::HighQuality>("HighQuality");
        MapUtil::DistortionBloomClass = "Test.BloomProbe";
        // Registrations are static: a Hall left over from an earlier test would make InitScene and
        // InitSceneRootGos return false.
        MapUtil::ClearData();
        MapUtil::ShowAnimation = "show";
        MapUtil::ClickAnimation = "click";
        auto& scenes = SceneManager::Instance();
        hall = scenes.CreateScene("Hall");
        // New objects go into the active scene, so this must come before the first Create.
        scenes.SetActiveScene(hall);
        std::vector<AnimationClip*> clips{AnimationClip::FromJson(ShowJson), AnimationClip::FromJson(IdleJson)};
        auto* stage = SceneObject::Create("Stage");
        auto* actor = SceneObject::Create("Actor");
        actor->transform()->SetParent(stage->transform(), false);
        role = actor->AddComponent<Animator>();
        role->set_runtimeAnimatorController(AnimatorController::FromJson(RoleJson, clips));
        SceneObject::Create("Props");  // an earlier root of the name without the lamp
        auto* props = SceneObject::Create("Props");
        auto* lamp = SceneObject::Create("Lamp");
        lamp->transform()->SetParent(props->transform(), false);
        SceneObject::Create("Bulb")->transform()->SetParent(lamp->transform(), false);
        prop = lamp->AddComponent<Animator>();
        prop->set_runtimeAnimatorController(AnimatorController::FromJson(PropJson, clips));
        auto* obstacles = SceneObject::Create("Obstacles");
        for (const char* name : {"north", "south"}) {
            auto* wall = SceneObject::Create(name);
            wall->transform()->SetParent(obstacles->transform(), false);
            // The 3 is there to be overwritten: SetWalls must bring the time of a wall it shows
            // down to 0.
            wall->AddComponent<NavMeshObstacle>()->set_carvingTimeToStationary(3);
        }
        SceneObject::Create("Eye")->AddComponent<Camera>();
        trail = SceneObject::Create("Trail")->AddComponent<TrailRenderer>();
    }
};

}  // namespace

TEST_F(SceneUtils, FindsObjectsByPathUnderTheFirstRootThatHasThem) {
    EXPECT_EQ(MapUtil::GetGoByPath("Props/Lamp/Bulb", "Hall")->name(), "Bulb");
    EXPECT_EQ(MapUtil::GetGoByPath("Props/Lamp/Bulb")->name(), "Bulb");  // the active scene
    // A single name stops at the earlier Props, root 1. The longer path above passes on to the
    // second Props, because the first has no Lamp.
    EXPECT_EQ(MapUtil::GetGoByPath("Props"), hall->rootObjects()[1]);
    EXPECT_EQ(MapUtil::GetGoByPath("Props/Gone"), nullptr);
    EXPECT_EQ(MapUtil::GetGoByPath("", "Hall"), nullptr);
    EXPECT_EQ(MapUtil::GetGoByPath("Props", "Elsewhere"), nullptr);
    // The return value tells whether the object was found, not its new state: hiding Bulb gives
    // true.
    EXPECT_TRUE(MapUtil::SetGoActiveState("Props/Lamp/Bulb", false));
    EXPECT_FALSE(MapUtil::GetGoActiveState("Props/Lamp/Bulb"));
    EXPECT_FALSE(MapUtil::SetGoActiveState("Nowhere"));
    EXPECT_EQ(MapUtil::GetGoHasCom("Camera")->name(), "Eye");
    EXPECT_EQ(MapUtil::GetGoHasCom("Animator")->name(), "Actor");  // the object that has it, below a root
    EXPECT_EQ(MapUtil::GetGoHasCom(""), nullptr);
}

TEST_F(SceneUtils, RegistersAScenesPartsOnceAndShowsIt) {
    // The second argument is the state the roots are registered with. The repeated call is refused
    // without touching them, so its true leaves Stage hidden.
    EXPECT_TRUE(MapUtil::InitScene("Hall", false, true));
    EXPECT_FALSE(MapUtil::InitScene("Hall", true, true));  // once
    EXPECT_FALSE(hall->rootObjects()[0]->activeSelf());    // registered hidden
    EXPECT_FALSE(MapUtil::InitScene("Elsewhere", true, true));

    // Shown with its animation: the role plays its show state from the start; the prop, which has
    // no show state but an idle one, gets the idle trigger.
    SceneManager::Instance().SetActiveScene(SceneManager::Instance().CreateScene("Other"));
    // Another scene is active at this point, so showing Hall must also make it the active one
    // again.
    EXPECT_TRUE(MapUtil::SetSceneActiveState("Hall", true, true));
    EXPECT_EQ(SceneManager::Instance().activeScene(), hall);
    EXPECT_TRUE(hall->rootObjects()[0]->activeSelf());
    EXPECT_TRUE(MapUtil::SetAnimState("Hall", true));
    EXPECT_TRUE(role->GetCurrentAnimatorStateInfo(0).IsName("show"));
    // GetBool on a trigger tells whether it is set. The controllers declare no transitions that
    // would use it up, so it can still be read here.
    EXPECT_TRUE(prop->GetBool("idle"));

    // Trails are cleared only when hidden; a trail state for an unknown scene is refused.
    trail->transform()->set_position({5, 0, 0});
    // Called by hand so that the trail takes in its new position without a frame being run.
    trail->LateUpdate();
    const auto points = trail->positionCount();
    EXPECT_TRUE(MapUtil::SetTrailState("Hall", true));
    EXPECT_EQ(trail->positionCount(), points);
    EXPECT_TRUE(MapUtil::SetTrailState("Hall", false));
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_FALSE(MapUtil::SetTrailState("Elsewhere", false));

    // Fires the trigger named by MapUtil::ClickAnimation. The prop's controller has a click
    // trigger too, so a missing parameter is not what keeps it unset.
    MapUtil::ClickAnim("Hall");
    EXPECT_TRUE(role->GetBool("click"));
    EXPECT_FALSE(prop->GetBool("click"));  // not a role

    EXPECT_TRUE(MapUtil::SetRootGosState("Hall", false));
    // Forgetting the roots does not show them: SetRootGosState has nothing left to act on and
    // returns false, and Stage stays hidden until InitSceneRootGos registers it again with true.
    MapUtil::ClearSceneGosData("Hall");
    EXPECT_FALSE(MapUtil::SetRootGosState("Hall", true));
    EXPECT_TRUE(MapUtil::InitSceneRootGos("Hall", true));
    EXPECT_TRUE(hall->rootObjects()[0]->activeSelf());
    EXPECT_FALSE(MapUtil::InitSceneRootGos("Hall", true));  // registered already
    EXPECT_TRUE(MapUtil::InitScenePurely("Hall"));          // replaces
}

TEST_F(SceneUtils, MeasuresClipsWithSentinelsForNothing) {
    // The search starts at the root Stage and finds the animator on its child Actor. Measuring
    // also leaves that animator on AlwaysAnimate.
    EXPECT_FLOAT_EQ(MapUtil::GetAnimatorClipLen("Hall", "Stage", "show"), 2.5f);
    EXPECT_EQ(role->cullingMode, AnimatorCullingMode::AlwaysAnimate);
    // A missing clip gives the most negative float, a missing object the smallest positive one.
    // Both need EXPECT_EQ: EXPECT_FLOAT_EQ allows four units in the last place, and denorm_min is
    // one unit from 0, so it would accept a plain 0.
    EXPECT_EQ(MapUtil::GetAnimatorClipLen("Hall", "Stage", "dance"), std::numeric_limits<float>::lowest());
    EXPECT_EQ(MapUtil::GetAnimatorClipLen("Hall", "Nowhere", "show"), std::numeric_limits<float>::denorm_min());
    EXPECT_FLOAT_EQ(MapUtil::GetGoAnimLen(hall->rootObjects()[0]), 3.5f);  // every clip of the controller
    EXPECT_FLOAT_EQ(MapUtil::GetGoAnimLen(nullptr), 0);
}

TEST_F(SceneUtils, WallsCamerasAndTheCameraEffect) {
    // The list names the walls to show; the others under Obstacles are hidden, so an empty list
    // hides them all.
    MapUtil::SetWalls({"south"});
    EXPECT_FALSE(MapUtil::GetGoActiveState("Obstacles/north"));
    EXPECT_TRUE(MapUtil::GetGoActiveState("Obstacles/south"));
    EXPECT_EQ(SceneObject::Find("Obstacles/south")->GetComponent<NavMeshObstacle>()->carvingTimeToStationary(), 0);
    MapUtil::SetWalls({});
    EXPECT_FALSE(MapUtil::GetGoActiveState("Obstacles/south"));

    auto* eye = MapUtil::GetGoHasCom("Camera");
    MapUtil::ResetCamera(eye);
    // The mask keeps the shift between 0 and 31; shifting a 32-bit value by 32 or more is
    // undefined.
    const auto bit = [](std::int32_t layer) { return 1u << (static_cast<std::uint32_t>(layer) & 31u); };
    EXPECT_EQ(eye->GetComponent<Camera>()->cullingMask,
              bit(LayerType::Layer_Default_L) | bit(LayerType::Layer_Map_L) | bit(LayerType::Layer_T4M_L));

    EXPECT_FALSE(MapUtil::GetCameraState());
    MapUtil::SetCameraState(false);  // nothing to take off
    // The numbers all differ, which shows where each argument goes: Threshold gets the second, 3,
    // and Radius the fourth, 9.
    MapUtil::SetCameraState(true, 0.5f, 3, 0, 9, 1, true);
    // Fatal on purpose: the checks below read through the component's pointer.
    ASSERT_TRUE(MapUtil::GetCameraState());
    auto* probe = eye->GetComponent<BloomProbe>();
    EXPECT_EQ(probe->Threshold, 3);
    EXPECT_EQ(probe->Radius, 9);
    EXPECT_TRUE(probe->HighQuality);
    MapUtil::SetCameraState(false);
    EXPECT_FALSE(MapUtil::GetCameraState());
}
