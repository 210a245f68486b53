/*
 * Builds clips, controllers and curves, largely from JSON texts, and checks the poses, states and
 * events that they give on a small figure of two bones. The Rig joins one figure to an Animator
 * and to a Footsteps component on the same root, which receives the events of the clips. Many
 * tests move time by hand with Advance, so the expected values follow from the numbers in the
 * JSON; others let the frame loop do it under a fixed step. Data that is broken has to throw when
 * it is loaded, before anything plays.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationCurve.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;

namespace {

/// Counts the footsteps that clips send as events.
class Footsteps : public Component {
public:
    void Step(std::int32_t foot) { feet.push_back(foot); }
    void Land() { ++landings; }
    std::vector<std::int32_t> feet;
    int landings = 0;
};

// The names given to the methods are those that the clips use as functionName, so the two have to
// agree. Each Rig calls this again in the same process, so describing the types a second time has
// to be harmless.
void Describe() {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterAnimationTypes(types);
    DescribeComponent<Footsteps>(types, "Test.Footsteps")
        .Base<Component>()
        .Method<&Footsteps::Step>("Step")
        .Method<&Footsteps::Land>("Land");
}

/// A figure: Hips with a leg below it.
struct Figure {
    // The clips address the bones by path from this root, as "Hips" and "Hips/Leg", so the object
    // names and the nesting must match the JSON.
    SceneObject* root = SceneObject::Create("figure");
    Transform* hips;
    Transform* leg;
    Figure() {
        hips = SceneObject::Create("Hips")->transform();
        hips->SetParent(root->transform(), false);
        leg = SceneObject::Create("Leg")->transform();
        leg->SetParent(hips, false);
    }
};

/// Idle holds the hips at height 1 and the leg straight; run lifts the hips to 2 and swings the
/// leg a quarter turn about x at half its half-second loop, stepping at 0 and 0.25 s.
const char* const IdleJson = R"({"name": "idle", "wrapMode": "Loop", "length": 1, "curves": [
    {"path": "Hips", "property": "localPosition.y", "keys": [[0, 1], [1, 1]]}]})";
// No length is given: it comes from the last key, 0.5. The outer keys of x carry the slope 2.828,
// which is 0.7071 / 0.25, while the middle key is flat, so x does not rise in a straight line.
const char* const RunJson = R"({"name": "run", "wrapMode": "Loop", "curves": [
    {"path": "Hips", "property": "localPosition.y", "keys": [[0, 2], [0.5, 2]]},
    {"path": "Hips/Leg", "property": "localRotation.x", "keys": [[0, 0, 2.828, 2.828], [0.25, 0.7071], [0.5, 0, -2.828, -2.828]]},
    {"path": "Hips/Leg", "property": "localRotation.w", "keys": [[0, 1], [0.25, 0.7071], [0.5, 1]]}],
    "events": [{"time": 0, "functionName": "Step", "intParameter": 0},
               {"time": 0.25, "functionName": "Step", "intParameter": 1}]})";
// The event lies exactly on the clip's end at 0.6, where an off-by-one in the time range would
// lose it or send it twice.
const char* const HitJson = R"({"name": "hit", "wrapMode": "Once", "curves": [
    {"path": "Hips", "property": "localPosition.y", "keys": [[0, 0.5], [0.6, 0.5]]}],
    "events": [{"time": 0.6, "functionName": "Land"}]})";

// The blend lists run at threshold 1 before idle at 0, so the result may not depend on the motions
// standing in order. Two states, hit and jump, share the hit clip.
const char* const ControllerJson = R"({"name": "hero",
  "parameters": [{"name": "trigger", "type": "Int", "default": -1}, {"name": "speed", "type": "Float"},
                 {"name": "jump", "type": "Trigger"}],
  "layers": [{"name": "Base Layer", "defaultState": "idle",
    "states": [{"name": "idle", "motion": "idle"}, {"name": "hit", "motion": "hit"},
               {"name": "move", "blend": {"parameter": "speed",
                   "motions": [{"clip": "run", "threshold": 1}, {"clip": "idle", "threshold": 0}]}},
               {"name": "jump", "motion": "hit", "speed": 2}],
    "transitions": [
      {"from": "idle", "to": "hit", "duration": 0.1, "conditions": [{"parameter": "trigger", "mode": "Equals", "threshold": 3}]},
      {"from": "hit", "to": "idle", "hasExitTime": true, "exitTime": 1},
      {"from": "idle", "to": "move", "duration": 0, "conditions": [{"parameter": "speed", "mode": "Greater", "threshold": 0.01}]}],
    "anyStateTransitions": [{"to": "jump", "conditions": [{"parameter": "jump", "mode": "If"}]}]}]})";

// The order of the members matters, because they are initialised as declared: the controller looks
// up its motions by name in clips, and the animator needs the figure's root.
struct Rig {
    Figure figure;
    std::vector<AnimationClip*> clips{AnimationClip::FromJson(IdleJson), AnimationClip::FromJson(RunJson),
                                      AnimationClip::FromJson(HitJson)};
    AnimatorController* controller = AnimatorController::FromJson(ControllerJson, clips);
    Animator* animator = figure.root->AddComponent<Animator>();
    Footsteps* steps = figure.root->AddComponent<Footsteps>();
    Rig() {
        Describe();
        animator->set_runtimeAnimatorController(controller);
    }
    std::int32_t Current() const { return animator->GetCurrentAnimatorStateInfo(0).fullPathHash; }
};

// The full path is the layer's name, a dot and the state's name: Full("idle") is the hash of "Base
// Layer.idle".
std::int32_t Full(const char* state) {
    return AnimatorHash(std::string("Base Layer.") + state);
}

}  // namespace

TEST(AnimationCurve, EvaluatesBetweenAndBeyondItsKeys) {
    AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    // At 0.25 this gives 0.1875 - 0.03125 = 0.15625, where a straight line would give 0.25.
    AnimationCurve smooth({Keyframe(0, 0), Keyframe(1, 1)});  // flat at both keys
    AnimationCurve loop = AnimationCurve::Linear(0, 0, 1, 1);
    loop.postWrapMode = WrapMode::Loop;
    AnimationCurve bounce = AnimationCurve::Linear(0, 0, 1, 1);
    // The second pass runs backwards, so 1.25 reads as 0.75; the third runs forwards again, so
    // 2.25 reads as 0.25.
    bounce.postWrapMode = WrapMode::PingPong;
    // An infinite tangent makes a step: the value stays 1 right up to the next key and is 5 on it.
    AnimationCurve step({Keyframe(0, 1, 0, INFINITY), Keyframe(1, 5, INFINITY, 0)});
    const struct {
        const AnimationCurve* curve;
        float time, value;
    } cases[] = {
        {&line, 1, 2},           {&line, 0.5f, 1},      {&line, -3, 0},
        {&line, 9, 4},           {&smooth, 0.5f, 0.5f}, {&smooth, 0.25f, 0.15625f},  // 3t^2 - 2t^3
        {&loop, 1.25f, 0.25f},   {&loop, 3.5f, 0.5f},   {&bounce, 1.25f, 0.75f},
        {&bounce, 2.25f, 0.25f}, {&step, 0.99f, 1},     {&step, 1, 5},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.time), c.value, 1e-5) << c.time;

    AnimationCurve edit;
    // A curve without keys answers 0 and does not throw.
    EXPECT_EQ(edit.Evaluate(3), 0);
    EXPECT_EQ(edit.AddKey(2, 7), 0);
    // AddKey answers the index at which the key ends up. The keys stay sorted by time, so the key
    // at 1 goes before the one at 2 and gets index 0.
    EXPECT_EQ(edit.AddKey(1, 3), 0);
    EXPECT_EQ(edit.AddKey(2, 8), 1);  // replaces the key at 2
    EXPECT_EQ(edit.length(), 2);
    // Past the last key its value holds; 8 and not 7 shows that the replacement took effect.
    EXPECT_NEAR(edit.Evaluate(5), 8, 1e-6);
    // With two keys, index 2 is the first one out of range.
    EXPECT_THROW(edit.RemoveKey(2), IndexError);
}

TEST(AnimationClip, MovesBonesAndRefusesBrokenClips) {
    Figure figure;
    AnimationClip* run = AnimationClip::FromJson(RunJson);
    EXPECT_EQ(run->name(), "run");
    EXPECT_FLOAT_EQ(run->length(), 0.5f);
    run->SampleAnimation(figure.root, 0.25f);
    EXPECT_NEAR(figure.hips->localPosition().y, 2, 1e-5);
    // x and w are both 0.7071 here, a quarter turn about x. Comparing by angle spares the test
    // from minding the quaternion's sign.
    EXPECT_NEAR(Quaternion::Angle(figure.leg->localRotation(), Quaternion::Euler(90, 0, 0)), 0, 0.1f);
    // 0.625 wraps to 0.125, the middle of the first stretch. The start slope adds 0.088 to half of
    // 0.7071, which gives x 0.442, and w is the mean of 1 and 0.7071. The angle is then 2 *
    // atan(0.442 / 0.854), about 54.8 degrees and not the 45 of an even turn.
    run->SampleAnimation(figure.root, 0.5f + 0.125f);  // loops; x 0.442 and w 0.854 between the keys
    EXPECT_NEAR(Quaternion::Angle(figure.leg->localRotation(), Quaternion::identity()), 54.8f, 0.5f);

    const char* broken[] = {
        "",
        "[]",
        "{\"curves\": 3}",
        R"({"curves": [{"path": "a", "property": "colour", "keys": []}]})",
        R"({"curves": [{"path": "a", "property": "localScale.x", "keys": [[0]]}]})",
        R"({"curves": [{"path": "a", "property": "localScale.x", "keys": [["x", 1]]}]})",
        R"({"wrapMode": "Sometimes"})",
        R"({"events": [{"time": 1}]})",
        R"({"events": [{"time": "late", "functionName": "f"}]})",
    };
    // Faults at any depth, from text that is no JSON to a key without its value, have to come out
    // as the same error type.
    for (const char* text : broken) EXPECT_THROW(AnimationClip::FromJson(text), DataError) << text;
    // A bad property passed in code is the caller's mistake and has an error type of its own, not
    // the one for bad data.
    EXPECT_THROW(run->SetCurve("Hips", "colour", AnimationCurve()), ArgumentError);
}

TEST(Animator, PlaysStatesByEitherHashFromANormalisedTime) {
    Rig rig;
    EXPECT_EQ(rig.Current(), Full("idle"));
    AnimatorStateInfo info = rig.animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, AnimatorHash("idle"));
    EXPECT_TRUE(info.IsName("idle") && info.IsName("Base Layer.idle") && !info.IsName("hit"));
    EXPECT_TRUE(info.loop);
    EXPECT_FLOAT_EQ(info.length, 1);

    rig.animator->Advance(0.25f);
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5);
    EXPECT_NEAR(rig.figure.hips->localPosition().y, 1, 1e-5);

    rig.animator->Play(Full("hit"), 0, 0.5f);  // by full path
    EXPECT_EQ(rig.Current(), Full("hit"));
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5);
    // Without a time the state starts over, whatever time the earlier visit to idle had reached.
    rig.animator->Play(AnimatorHash("idle"));  // by short name, from the start
    EXPECT_EQ(rig.Current(), Full("idle"));
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0, 1e-6);
    rig.animator->Advance(0.3f);
    rig.animator->Play(0, 0, 0.9f);  // 0: the state that plays
    EXPECT_EQ(rig.Current(), Full("idle"));
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.9f, 1e-5);
    // An unknown hash is ignored: the state that plays stays, and nothing is thrown.
    rig.animator->Play(AnimatorHash("nowhere"));
    EXPECT_EQ(rig.Current(), Full("idle"));
    // HasState answers false for a layer that does not exist, while asking for the state info of
    // that same layer throws.
    EXPECT_TRUE(rig.animator->HasState(0, Full("move")) && !rig.animator->HasState(0, 42) &&
                !rig.animator->HasState(1, Full("move")));
    EXPECT_THROW(rig.animator->GetCurrentAnimatorStateInfo(1), IndexError);

    // The clips of the controller, once each.
    auto clips = rig.controller->animationClips();
    // The order is that of first use by the states, not that of the list passed in, where run came
    // second. The hit clip serves two states and idle is also part of the blend, yet both appear
    // once.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0]->name(), "idle");
    EXPECT_EQ(clips[1]->name(), "hit");
    EXPECT_FLOAT_EQ(clips[1]->length(), 0.6f);
    EXPECT_EQ(clips[2]->name(), "run");
}

TEST(Animator, TransitionsFadeOnConditionsAndExitTimes) {
    Rig rig;
    Animator& a = *rig.animator;
    // The condition is Equals 3, so 2 must not start the fade.
    a.SetInteger("trigger", 2);
    a.Advance(0.05f);
    EXPECT_FALSE(a.IsInTransition(0));
    // Set by hash and read back by name: both lead to the same parameter.
    a.SetInteger(AnimatorHash("trigger"), 3);
    EXPECT_EQ(a.GetInteger("trigger"), 3);
    // This step starts the fade and does not yet move it along, so the 0.1 s of fading are the two
    // steps that follow.
    a.Advance(0.05f);
    ASSERT_TRUE(a.IsInTransition(0));
    EXPECT_EQ(rig.Current(), Full("idle"));
    EXPECT_EQ(a.GetNextAnimatorStateInfo(0).fullPathHash, Full("hit"));
    a.Advance(0.05f);  // half way: the hips between idle's 1 and hit's 0.5
    EXPECT_NEAR(rig.figure.hips->localPosition().y, 0.75f, 1e-4);
    a.Advance(0.05f);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_EQ(rig.Current(), Full("hit"));
    EXPECT_NEAR(rig.figure.hips->localPosition().y, 0.5f, 1e-5);

    // The hit plays out and hands back to idle at its end, landing once; the trigger stays up.
    a.SetInteger("trigger", -1);
    // The hit has already played for the 0.1 s of the fade, so four steps bring it to 0.5 and the
    // fifth to its end at 0.6. The parameter was set back to -1 first, for at 3 idle would leave
    // for the hit again.
    for (int i = 0; i < 4; ++i) a.Advance(0.1f);
    EXPECT_EQ(rig.Current(), Full("hit"));
    a.Advance(0.1f);
    EXPECT_EQ(rig.Current(), Full("idle"));
    // The event on the very end is sent although the state is left in that same step.
    EXPECT_EQ(rig.steps->landings, 1);

    // A trigger fires its transition once, from any state, and is spent.
    a.SetTrigger("jump");
    a.Advance(0.01f);
    EXPECT_EQ(rig.Current(), Full("jump"));
    // A trigger reads as false once a transition has used it, so it cannot fire again without
    // being set again.
    EXPECT_FALSE(a.GetBool("jump"));
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).speed, 2);
}

TEST(Animator, BlendsByOneParameterAndSendsEvents) {
    Rig rig;
    Animator& a = *rig.animator;
    a.SetFloat("speed", 0.5f);
    a.Advance(0.01f);  // into the blend at once
    EXPECT_EQ(rig.Current(), Full("move"));
    // A step of no length applies the pose of the blend without moving its time.
    a.Advance(0.0f);
    EXPECT_NEAR(rig.figure.hips->localPosition().y, 1.5f, 1e-4);  // half idle, half run
    // The length is blended like the pose: half of idle's 1 s and half of run's 0.5 s.
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).length, 0.75f, 1e-5);

    a.SetFloat("speed", 1);
    a.Play("move", 0, 0);
    // The steps sent during the blend above would otherwise stand at the front of the list.
    rig.steps->feet.clear();
    // Ten steps make 1 s, and run lasts 0.5 s. The feet come at 0, 0.25, 0.5, 0.75 and 1, so the
    // event at time 0 has to be sent at the start and again at each wrap.
    for (int i = 0; i < 10; ++i) a.Advance(0.1f);  // two loops of run, and the start of a third
    EXPECT_EQ(rig.steps->feet, (std::vector<std::int32_t>{0, 1, 0, 1, 0}));
    EXPECT_NEAR(rig.figure.hips->localPosition().y, 2, 1e-4);

    a.SetFloat("speed", 7);  // beyond the last threshold: all run
    // The loops ended at 1 s, so this lands 0.125 s into the third one, where the leg has the same
    // angle as in the clip test above.
    a.Advance(0.125f);
    EXPECT_NEAR(Quaternion::Angle(rig.figure.leg->localRotation(), Quaternion::identity()), 54.8f, 0.5f);
}

TEST(Animator, ABoneThatIsGoneIsLeftOut) {
    Rig rig;
    rig.animator->SetFloat("speed", 1);
    // Lets the animator run once with the leg in place, so that the loss comes while it is already
    // at work.
    rig.animator->Advance(0.01f);
    Object::DestroyImmediate(rig.figure.leg->sceneObject());
    // Without this the object might only be marked as destroyed. With its memory gone, a pointer
    // kept to the leg would be a dangling one at the next step.
    Object::FlushDestroyed();  // its memory is gone too
    rig.animator->Advance(0.1f);
    EXPECT_NEAR(rig.figure.hips->localPosition().y, 2, 1e-4);
}

TEST(Animator, TheFrameLoopDrivesEnabledAnimators) {
    Clock::Instance().SetFixedStep(true);
    Rig rig;
    FrameLoop::Instance().Run(6);
    // A frame is 1/30 s and idle lasts 1 s, so six frames give 0.2. The tolerance is smaller than
    // one frame, so a frame too many or too few fails.
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 6.0f / 30, 0.02f);
    // At half speed the next six frames count as three: 6 + 3 = 9.
    rig.animator->speed = 0.5f;
    FrameLoop::Instance().Run(6);
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 9.0f / 30, 0.02f);
    // Disabled, the animator keeps its time: it neither moves on nor starts over.
    rig.animator->set_enabled(false);
    FrameLoop::Instance().Run(6);
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 9.0f / 30, 0.02f);
}

TEST(Animator, BrokenControllersAreRefused) {
    // Only idle is on offer, so the motion "walk" below names a clip that is not there.
    std::vector<AnimationClip*> clips{AnimationClip::FromJson(IdleJson)};
    const char* broken[] = {
        "nope",
        R"({"layers": 1})",
        R"({"layers": [{"states": []}]})",
        R"({"layers": [{"name": "L", "states": [{"name": "a", "motion": "walk"}]}]})",
        R"({"layers": [{"name": "L", "states": [{"name": "a"}], "defaultState": "b"}]})",
        R"({"layers": [{"name": "L", "states": [{"name": "a"}], "transitions": [{"from": "a", "to": "z"}]}]})",
        R"({"layers": [{"name": "L", "states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
            "conditions": [{"parameter": "p", "mode": "If"}]}]}]})",
        R"({"parameters": [{"name": "p", "type": "Colour"}], "layers": []})",
    };
    // References are checked while loading: a missing clip, default state, target state or
    // parameter is refused here and not left to fail during play.
    for (const char* text : broken) EXPECT_THROW(AnimatorController::FromJson(text, clips), DataError) << text;
}

TEST(Animation, PlaysClipsByNameUntilTheirEnd) {
    Describe();
    Figure figure;
    AnimationClip* hit = AnimationClip::FromJson(HitJson);
    AnimationClip* run = AnimationClip::FromJson(RunJson);
    auto* anim = figure.root->AddComponent<Animation>();
    auto* steps = figure.root->AddComponent<Footsteps>();
    anim->AddClip(run, "");
    anim->set_clip(hit);
    // The clip set as the default counts along with the added one.
    EXPECT_EQ(anim->GetClipCount(), 2);
    EXPECT_TRUE(anim->Play());
    EXPECT_TRUE(anim->IsPlaying("hit") && !anim->IsPlaying("run"));
    // Play applies the first pose at once, before any Advance.
    EXPECT_NEAR(figure.hips->localPosition().y, 0.5f, 1e-5);
    anim->Advance(0.4f);
    EXPECT_TRUE(anim->isPlaying());
    // The time goes from 0.4 to 0.8, past the end at 0.6; the event on the end is still sent, and
    // once.
    anim->Advance(0.4f);  // a clip played once ends
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(steps->landings, 1);

    EXPECT_TRUE(anim->Play("run"));
    // A single step over more than two loops must not skip the events in between.
    anim->Advance(1.1f);  // loops on: steps at 0, .25, .5, .75, 1
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_EQ(steps->feet.size(), 5u);
    // Half of the 0.5 s is 0.25, the key with the quarter turn. Setting the time alone does not
    // promise a new pose, so Sample applies it.
    anim->GetState("run")->set_normalizedTime(0.5f);
    anim->Sample();
    EXPECT_NEAR(Quaternion::Angle(figure.leg->localRotation(), Quaternion::Euler(90, 0, 0)), 0, 0.1f);
    // An unknown name is answered with false and not with an error.
    EXPECT_FALSE(anim->Play("fly"));
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
}

TEST(Animator, ScriptsDriveAnimators) {
    Rig rig;
    ScriptMachine lua;
    lua.Globals().Set("hero", rig.figure.root);
    // A failed assert leaves Run as an exception, which gtest reports as the failure of this test.
    lua.Run(R"lua(
        local Animator = Tessel.Animator
        local a = hero:GetComponent("Tessel.Animator")
        local hash = Animator.StringToHash("Base Layer.hit")
        assert(a:HasState(0, hash))
        a:Play(hash, 0, 0.25)
        local info = a:GetCurrentAnimatorStateInfo(0)
        assert(info.fullPathHash == hash and math.abs(info.normalizedTime - 0.25) < 1e-5)
        assert(info:IsName("hit"))
        a:Play("idle")
        a:SetInteger("trigger", 3)
        assert(a:GetInteger("trigger") == 3)
        a:SetFloat("speed", 0.25)
        assert(math.abs(a:GetFloat("speed") - 0.25) < 1e-6)
        assert(a.layerCount == 1 and #a.runtimeAnimatorController.animationClips == 3)
        a.cullingMode = Tessel.AnimatorCullingMode.AlwaysAnimate
        local curve = Tessel.AnimationCurve.Linear(0, 0, 1, 10)
        assert(math.abs(curve:Evaluate(0.5) - 5) < 1e-5)
        curve:AddKey(Tessel.Keyframe(2, 0))
        assert(curve.length == 3)
    )lua",
            "=test");
    // Read back from C++, to show that the script changed this very animator.
    EXPECT_EQ(rig.animator->cullingMode, AnimatorCullingMode::AlwaysAnimate);
}

TEST(Animator, ACopyPlaysItsControllerOnItsOwnTree) {
    Rig rig;
    Clock::Instance().SetFixedStep(true);
    // Copies the whole tree, so the copy's animator has to find the bones below its own root.
    SceneObject* copy = SceneObject::Instantiate(rig.figure.root);
    auto* animator = copy->GetComponent<Animator>();
    // The controller is shared between the two, while parameters and states belong to each
    // animator: the speed set next reaches the copy alone.
    ASSERT_EQ(animator->runtimeAnimatorController(), rig.controller);
    animator->SetFloat("speed", 1);
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).fullPathHash, Full("move"));
    // One frame is enough, because the transition to move has no duration.
    EXPECT_EQ(copy->transform()->Find("Hips")->localPosition().y, 2);  // running, in the copy only
    // The original ran in the same frame too, but with its speed still at 0 it stays in idle.
    EXPECT_EQ(rig.figure.hips->localPosition().y, 1);
}
