/*
 * Runs small scene components on a fixed clock and checks their visible effect: transforms,
 * material and mesh colours, active flags, line points, callbacks and raycast hits. Each test
 * builds its objects, sets the component's fields, advances time with Frames and reads the state
 * back. Since a frame is 1/30 s, frame counts stand for durations, and the expected values follow
 * from them. The last test reaches engine and world classes through Lua instead.
 */
#include <gtest/gtest.h>

#include "base/RegisterBaseTypes.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/canvas/CanvasFixture.h"
#include "engine/canvas/EventSystem.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/script/ScriptMachine.h"
#include "platform/RegisterPlatformTypes.h"
#include "world/RegisterWorldTypes.h"
#include "world/extend/AnimationEventCallBack.h"
#include "world/extend/EffectDelay.h"
#include "world/extend/EmptyRaycast.h"
#include "world/extend/LineRendererWave.h"
#include "world/extend/SimpleAnimate.h"
#include "world/extend/SimpleTwinkle.h"
#include "world/extend/WaveDelayPoint.h"

using namespace Tessel;
using namespace Vesk::Plugins::Extend;
using VeskTest::Rgba;

namespace {

/// The drawing and interface engine with the world's classes, on the fixed-step clock.
struct SmallComponents : VeskTest::CanvasFixture {
    void SetUp() override {
        // The base fixture is set up first, then the type groups it is extended with are
        // registered. The script test below looks several of these classes up by their full names.
        CanvasFixture::SetUp();
        RegisterAnimationTypes(TypeRegistry::Instance());
        RegisterPhysicsTypes(TypeRegistry::Instance());
        RegisterNavigationTypes(TypeRegistry::Instance());
        Vesk::Plugins::RegisterPlatformTypes(TypeRegistry::Instance());
        Vesk::VeskEngine::Base::RegisterBaseTypes(TypeRegistry::Instance());
        Vesk::VeskEngine::Game::RegisterWorldTypes(TypeRegistry::Instance());
    }
    static void Frames(int n) {
        // Thirty frames make one second, so 15 frames are half a second. This advances the loop
        // without going through DrawFrame, which the raycast test uses to read pixels.
        for (int i = 0; i < n; ++i) FrameLoop::Instance().RunFrame();
    }
};

}  // namespace

TEST_F(SmallComponents, SimpleAnimateGoesToAndFroAndRestsUnseen) {
    auto* o = SceneObject::Create("Bob");
    o->transform()->set_localPosition({5, 0, 0});
    auto* bob = o->AddComponent<SimpleAnimate>();
    bob->animType = SimpleAnimateType::TRANSLATION;
    bob->speed = {2, 0, 0};
    Frames(15);
    // Moving at 2 units a second for 0.5 s gives 5 + 1 = 6. The second half of the cycle undoes
    // the movement.
    EXPECT_NEAR(o->transform()->localPosition().x, 6, 1e-4);  // a unit out at half a cycle
    Frames(15);
    EXPECT_NEAR(o->transform()->localPosition().x, 5, 1e-3);  // and back at a second
    // Five frames into the next cycle the object is on its way out, at about 5.33, so a pause and
    // a later advance can both be told apart from rest.
    Frames(5);
    const float left = o->transform()->localPosition().x;
    // The visibility messages are sent by hand, so the pause does not depend on a camera. While
    // hidden the object holds its position, and it moves on from there when it is seen again.
    o->SendMessage("OnBecameInvisible");
    Frames(5);
    EXPECT_EQ(o->transform()->localPosition().x, left);
    o->SendMessage("OnBecameVisible");
    Frames(1);
    EXPECT_GT(o->transform()->localPosition().x, left);

    auto* spinner = SceneObject::Create("Spinner")->AddComponent<SimpleAnimate>();
    spinner->speed = {0, 90, 0};  // rotation is the default
    Frames(30);
    EXPECT_NEAR(spinner->transform()->localEulerAngles().y, 90, 1e-2);
}

TEST_F(SmallComponents, SimpleTwinkleSetsAClampedAlphaAtMostTenTimesASecond) {
    auto* o = SceneObject::Create("Glow");
    auto* renderer = o->AddComponent<MeshRenderer>();
    auto* shared = Object::New<Material>(Shader::Find("Unlit/Color"));
    shared->SetColor("_Tint", {0.2f, 0.4f, 0.6f, 1});
    renderer->set_sharedMaterial(shared);
    auto* twinkle = o->AddComponent<SimpleTwinkle>();
    twinkle->shaderColorName = "_Tint";
    // The curve rises steadily to 1.7 over two seconds, so every write in the first second gives a
    // new alpha and counting changes counts writes. The value only passes 1 after about 1.18 s,
    // which leaves clamping to the later check.
    twinkle->aniCurve = std::make_shared<AnimationCurve>(AnimationCurve::Linear(0, 0, 2, 1.7f));
    int changes = 0;
    // Starts at the shared material's alpha, so frames before the first write do not count as a
    // change.
    float last = 1;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const float a = renderer->sharedMaterial()->GetColor("_Tint").a;
        changes += a != last;
        last = a;
    }
    EXPECT_LE(changes, 10);  // a second's worth, a tenth of a second apart at least
    // A tenth of a second is three frames. Should rounding push each write to a fourth frame, 30 /
    // 4 still leaves seven.
    EXPECT_GE(changes, 7);
    // Together with the first 30 this makes 75 frames, or 2.5 s, so the curve has ended at 1.7 and
    // the alpha must be clamped to 1.
    Frames(45);  // past 2 s the curve gives 1.7, shown as 1
    EXPECT_EQ(renderer->sharedMaterial()->GetColor("_Tint"), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(shared->GetColor("_Tint").a, 1);  // the shared material is left alone
    EXPECT_NE(renderer->sharedMaterial(), shared);

    // Vertex colours go to the object's own copy of its mesh.
    auto* mesh = Object::New<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    auto* v = SceneObject::Create("Verts");
    v->AddComponent<MeshFilter>()->set_mesh(mesh);
    auto* vt = v->AddComponent<SimpleTwinkle>();
    vt->ccType = ColorChangeType::VERTEX_COLOR;
    vt->aniCurve = std::make_shared<AnimationCurve>(AnimationCurve::Constant(0, 10, 0.25f));
    // Four frames leave room for the first write, which comes about a tenth of a second in.
    Frames(4);
    const Mesh* own = v->GetComponent<MeshFilter>()->mesh();
    EXPECT_NE(own, mesh);
    // The source mesh has no colours, so the copy must gain one for each of its three vertices:
    // white, with the curve's alpha.
    ASSERT_EQ(own->colors.size(), 3u);
    EXPECT_EQ(own->colors[2], Color(1, 1, 1, 0.25f));
    EXPECT_TRUE(mesh->colors.empty());
}

TEST_F(SmallComponents, EffectDelayShowsTheChildrenAfterItsDelay) {
    for (float delay : {0.0f, 2.0f}) {
        auto* effect = SceneObject::Create("Effect");
        // The object is switched off while it is put together, so the component is first enabled
        // with its child attached and its delay set.
        effect->SetActive(false);
        auto* child = SceneObject::Create("Spark");
        child->transform()->SetParent(effect->transform(), false);
        effect->AddComponent<EffectDelay>()->delayTime = delay;
        effect->SetActive(true);
        // The child is hidden within SetActive itself, even for a delay of zero, which shows it
        // again only on the next frame.
        EXPECT_FALSE(child->activeSelf()) << delay;
        Frames(1);
        EXPECT_EQ(child->activeSelf(), delay == 0) << delay;
        if (delay == 0) continue;
        // One frame has already run, so this makes 59, or about 1.97 s, just short of the delay.
        // Two more make 61, or about 2.03 s.
        Frames(58);
        EXPECT_FALSE(child->activeSelf());
        Frames(2);
        EXPECT_TRUE(child->activeSelf());
        // The child is visible by now, so finding it hidden after this shows that enabling starts
        // the delay afresh.
        effect->SetActive(false);  // enabling again starts over
        effect->SetActive(true);
        EXPECT_FALSE(child->activeSelf());
    }
}

TEST_F(SmallComponents, LineRendererWaveSettlesStraightWithoutWaves) {
    auto* o = SceneObject::Create("String");
    o->AddComponent<LineRenderer>();
    auto* wave = o->AddComponent<LineRendererWave>();
    wave->lengthOfLineRenderer = 2;
    wave->headPoint = {0, 0, 3};
    // A speed of zero is not kept: the component raises it to 0.001 on its first frame. That is
    // small enough for the line to settle straight.
    wave->waveSpeed = 0;
    Frames(1);
    EXPECT_EQ(wave->waveSpeed, 0.001f);
    // The first frame puts the end point straight at headPoint, with no easing.
    EXPECT_EQ(o->GetComponent<LineRenderer>()->positions[1], Vector3(0, 0, 3));
    // headPoint is relative to the object, so moving the object by 1 shifts the end point's goal
    // from (0, 0, 3) to (1, 0, 3).
    o->transform()->set_position({1, 0, 0});
    Frames(1);
    EXPECT_NEAR(wave->points()[1].x, 0.1f, 1e-5);  // eased a tenth of the way: 1/30 s at speed 3
    // Each frame closes a tenth of the remaining distance and leaves 0.9 of it. After 200 frames
    // that is far below the tolerance of 0.001.
    Frames(200);
    EXPECT_TRUE(Vector3::Distance(wave->points()[1], {1, 0, 3}) < 1e-3f);
    EXPECT_EQ(o->GetComponent<LineRenderer>()->positions, wave->points());
}

TEST_F(SmallComponents, WaveDelayPointTravelsFromTheOriginToItsTarget) {
    auto* target = SceneObject::Create("Target");
    target->transform()->set_position({4, 0, 0});
    auto* o = SceneObject::Create("Wave");
    o->AddComponent<MeshRenderer>()->set_sharedMaterial(Object::New<Material>(Shader::Find("Unlit/Color")));
    auto* wave = o->AddComponent<WaveDelayPoint>();
    wave->delayPoint = target;
    Frames(1);
    // The point is read from the renderer's current material, where the component writes it. After
    // one frame it has left the origin but covered less than a quarter of the 4 units, so it
    // travels rather than jumps.
    const float first = o->GetComponent<MeshRenderer>()->sharedMaterial()->GetVector("_DelayPoint").x;
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1);
    // Five more seconds are ample for the point to settle on the target.
    Frames(150);
    const Vector4 there = o->GetComponent<MeshRenderer>()->sharedMaterial()->GetVector("_DelayPoint");
    EXPECT_NEAR(there.x, 4, 1e-3);
    EXPECT_EQ(there.w, 1);
}

TEST_F(SmallComponents, AnimationEventsReachTheCallbacksThatAreSet) {
    auto* clip = Object::New<AnimationClip>();
    clip->set_name("hit");
    // Each event names the method to call and fills in only the argument which that method takes,
    // leaving the others empty.
    clip->AddEvent({0.1f, "IntCallBackFun", std::nullopt, std::nullopt, 7});
    clip->AddEvent({0.2f, "StringCallBackFun", "boom", std::nullopt, std::nullopt});
    clip->AddEvent({0.3f, "VoidCallBackFun", std::nullopt, std::nullopt, std::nullopt});
    // The clip lasts well beyond its last event at 0.3 s, so 12 frames, or 0.4 s, pass all three
    // events without reaching the end.
    clip->set_length(1);
    auto* o = SceneObject::Create("Fighter");
    auto* events = o->AddComponent<AnimationEventCallBack>();
    o->AddComponent<Animation>()->set_clip(clip);
    Frames(12);  // nothing set: nothing happens
    // The delegates capture this list by reference, so they may only be called while the test body
    // is running.
    std::vector<std::string> heard;
    events->IntCallBackAction =
        Delegate<void(std::int32_t)>::FromLambda([&](std::int32_t v) { heard.push_back(std::to_string(v)); });
    events->StringCallBackAction = Delegate<void(std::string)>::FromLambda([&](std::string s) { heard.push_back(s); });
    events->VoidCallBackAction = Delegate<void()>::FromLambda([&] { heard.push_back("void"); });
    // Plays the clip again now that the callbacks are set. The list must hold each event once, in
    // order of time.
    o->GetComponent<Animation>()->Play();
    Frames(12);
    EXPECT_EQ(heard, (std::vector<std::string>{"7", "boom", "void"}));
}

TEST_F(SmallComponents, EmptyRaycastDrawsNothingButTakesHits) {
    auto* under = Make<Image>("Under", {100, 50}, {60, 60}, Color::red());
    // The cover is white, so drawing it would hide the red at the centre. It spans 80 to 120
    // across and the image below 70 to 130, so x = 75 lies on the lower one alone.
    auto* cover = Make<Vesk::Plugins::UI::EmptyRaycast>("Cover", {100, 50}, {40, 40}, Color::white());
    DrawFrame();
    EXPECT_EQ(Probe(100, 50), (Rgba{255, 0, 0, 255}));
    const auto hits = EventSystem::current()->RaycastAll({100, 50});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().graphic, cover);
    EXPECT_EQ(EventSystem::current()->RaycastAll({75, 50}).front().graphic, under);
}

TEST_F(SmallComponents, ScriptsReachTheEffectsSwitchesAndLinkRecords) {
    ScriptMachine lua;
    try {
        // The particle count of 15 is the rate of 30 over half a second. Clear has to come first,
        // or the three emitted by hand would make it 18. The JSON searches pass true for a plain
        // search, since a dot in a Lua pattern matches any character. The key "positon" is matched
        // exactly as it is written out.
        lua.Run(R"(
            local fx = Tessel.SceneObject("fx"):AddComponent("Tessel.ParticleSystem")
            fx:Stop()
            fx:Emit(3)
            assert(fx.particleCount == 3 and not fx.isEmitting)
            fx:Clear()
            assert(fx.isStopped)
            fx.emitRate = 30
            fx:Play()
            fx:Simulate(0.5)
            assert(fx.particleCount == 15, fx.particleCount)

            assert(Tessel.SpringBone.globalEnabled)
            Tessel.SpringBone.globalEnabled = false
            assert(not Tessel.SpringBone.globalEnabled)

            local J = MMO.Game.PathFinder.NavMeshLinkJson
            assert(J.ToJson(nil):find('"rotation":{"x":0.0,"y":0.0,"z":0.0,"w":0.0}', 1, true))
            local link = Tessel.SceneObject("bridge"):AddComponent("Tessel.NavMeshLink")
            link.costModifier = 4
            link.sceneObject.transform.position = Tessel.Vector3(1, 2, 3)
            local text = J.ToJson(link)
            assert(text:find('"cost":4', 1, true) and text:find('"positon":{"x":1.0,"y":2.0,"z":3.0}', 1, true), text)

            local B = Vesk.VeskEngine.Base.BoundsHelper
            assert(not B.MeshObjInBox(Tessel.Bounds(Tessel.Vector3(0, 0, 0), Tessel.Vector3(9, 9, 9)), link.sceneObject))
        )",
                "=test");
    } catch (const LuaError& e) {
        // A failed assert in the script arrives here as a LuaError, and its text becomes the
        // test's failure message.
        ADD_FAILURE() << e.what();
    }
}
