#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/ScreenFixture.h"
#include "world/camera/GameCameraManager.h"

using namespace Tessel;
using namespace Vesk::VeskEngine::Game;

namespace {

constexpr float Frame = Clock::FixedFrame;

/// Runs the camera's update in the frame's update phase, as the camera module does.
struct CameraModuleStandIn : Component {
    void Update() override { GameCameraManager::Instance()->GCMUpdate(); }
};

struct GameCamera : VeskTest::ScreenFixture {
    void SetUp() override {
        OpenScreen(64, 64);
        auto* uiRoot = SceneObject::Create("URoot");
        auto* ui = SceneObject::Create("UICamera");
        ui->transform()->SetParent(uiRoot->transform());
        uiCamera = ui->AddComponent<Camera>();
        uiCamera->cullingMask = 0;
        uiCamera->clearFlags = CameraClearFlags::Nothing;
        uiCamera->depth = 1;

        auto* main = SceneObject::Create("Main Camera");
        camera = main->AddComponent<Camera>();
        camera->backgroundColor = Color::black();
        gcm = main->AddComponent<GameCameraManager>();
        gcm->AwakeProc();
        caster = SceneObject::Create("hero")->transform();
        target = SceneObject::Create("enemy")->transform();
    }

    void Drive() { SceneObject::Create("CameraModule")->AddComponent<CameraModuleStandIn>(); }

    Vector3 At() const { return gcm->transform()->position(); }

    Camera* uiCamera = nullptr;
    Camera* camera = nullptr;
    GameCameraManager* gcm = nullptr;
    Transform* caster = nullptr;
    Transform* target = nullptr;
};

void ExpectNear(Vector3 actual, Vector3 expected, float within = 1e-3f) {
    EXPECT_LT(Vector3::Distance(actual, expected), within) << ToString(actual) << " expected " << ToString(expected);
}

}  // namespace

TEST_F(GameCamera, SetsUpItsFollowPointsAndCameras) {
    EXPECT_EQ(GameCameraManager::Instance(), gcm);
    EXPECT_EQ(gcm->GetMainCamera(), camera);
    EXPECT_EQ(gcm->GetUICamera(), uiCamera);
    auto* root = SceneObject::Find("_GameCameraTargets_");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform()->childCount(), 3);
    EXPECT_EQ(gcm->cameraCasterGo(), SceneObject::Find("_GameCameraTargets_/CameraCaster"));
    EXPECT_EQ(gcm->cameraCaster->delayTime, 0.5f);
    EXPECT_EQ(gcm->cameraTarget->delayTime, 0.0f);
    EXPECT_EQ(gcm->OffsetDir, Vector3(0, 1, -1));
    EXPECT_EQ(gcm->Fov, 35.0f);
    gcm->SetMainCameraState(false);
    EXPECT_FALSE(camera->enabled());
    gcm->AwakeProc();  // once only: no second set of follow points
    EXPECT_EQ(root->transform()->childCount(), 3);
}

TEST_F(GameCamera, TheCasterPointEasesJumpsAndLandsOnItsTransform) {
    Drive();
    gcm->SetCaster(caster, true);
    Frames(1);
    const Transform* point = gcm->cameraCasterT.Get();
    ExpectNear(point->position(), {0, 0, 0});

    caster->set_position({10, 0, 0});  // exactly 10: eases over 0.5 s
    Frames(1);                         // seen: the ease starts
    Frames(1);                         // one frame into it
    ExpectNear(point->position(), {10 * Frame / 0.5f, 0, 0});
    Frames(14);
    ExpectNear(point->position(), {10, 0, 0}, 1e-4f);

    caster->set_position({20.5f, 0, 0});  // beyond 10: jumps in the next update
    Frames(2);
    ExpectNear(point->position(), {20.5f, 0, 0}, 1e-4f);

    // A caster that keeps moving is trailed; once it stops the point lands on it 0.5 s later.
    for (int i = 1; i <= 20; ++i) {
        caster->set_position({20.5f + 0.1f * static_cast<float>(i), 0, 0});
        Frames(1);
    }
    EXPECT_LT(point->position().x, caster->position().x - 0.05f);
    Frames(14);
    EXPECT_LT(point->position().x, caster->position().x);
    Frames(1);
    ExpectNear(point->position(), caster->position(), 1e-4f);

    // The rotation is copied at once; a destroyed caster is no longer followed.
    caster->set_rotation(Quaternion::Euler(0, 90, 0));
    Frames(1);
    EXPECT_EQ(point->rotation(), Quaternion::Euler(0, 90, 0));
    const Vector3 last = point->position();
    Object::DestroyImmediate(caster->sceneObject());
    Frames(3);
    ExpectNear(point->position(), last);
}

TEST_F(GameCamera, PlacesTheCameraByMode) {
    Drive();
    caster->set_position({2, 0, 3});
    caster->set_rotation(Quaternion::Euler(0, 90, 0));
    target->set_position({2, 0, 13});
    gcm->SetCaster(caster, true);
    gcm->SetTarget(target, true);
    gcm->SetParam({0, 0, -2}, 5, 10, 20, 0, 50);
    Frames(1);

    // God view: the caster plus the offset at the distance, turned by the three angles.
    gcm->SetCameraState(CameraState::上帝模式);
    ExpectNear(At(), {2, 0, -2});
    EXPECT_EQ(gcm->dir(), Quaternion::Euler(10, 20, 0));
    EXPECT_EQ(camera->fieldOfView, 50.0f);

    // Shoulder: the offset in the caster's frame (a quarter turn takes -z to -x), the caster's rotation.
    gcm->SetCameraState(CameraState::肩扛模式);
    ExpectNear(At(), {-3, 0, 3});
    EXPECT_EQ(gcm->dir(), Quaternion::Euler(0, 90, 0));
    EXPECT_NEAR(gcm->Hor, 90, 1e-3);

    // Focus: the offset in the frame looking from caster to target (+z), looking at the target.
    gcm->SetCameraState(CameraState::聚焦模式);
    ExpectNear(At(), {2, 0, -2});
    ExpectNear(gcm->forward(), {0, 0, 1});

    // Lock-on: stays, and looks at the target.
    gcm->transform()->set_position({12, 0, 13});
    gcm->SetCameraState(CameraState::锁定模式);
    ExpectNear(At(), {12, 0, 13});
    ExpectNear(gcm->forward(), {-1, 0, 0});
    EXPECT_NEAR(gcm->Hor, 270, 1e-3);

    // Focus with target and caster in one place: neither moved nor turned.
    target->set_position(caster->position());
    Frames(1);  // the target point trails its transform by one update
    gcm->SetCameraState(CameraState::聚焦模式);
    ExpectNear(At(), {12, 0, 13});
    ExpectNear(gcm->forward(), {-1, 0, 0});
}

TEST_F(GameCamera, KeepsItsPlaceAcrossAModeSwitchWhenAsked) {
    Drive();
    caster->set_rotation(Quaternion::Euler(0, 90, 0));
    gcm->SetCaster(caster, true);
    gcm->SetParam({0, 3, -4}, 5, 30, 0, 0, 35);
    gcm->SetCameraState(CameraState::上帝模式);
    const Vector3 before = At();
    ExpectNear(before, {0, 3, -4});

    gcm->SetCameraState(CameraState::肩扛模式, true);
    ExpectNear(At(), before);
    EXPECT_EQ(gcm->dir(), Quaternion::Euler(0, 90, 0));
    gcm->SetCameraState(CameraState::肩扛模式, true);  // already applied: nothing at all
    gcm->SetCameraState(CameraState::上帝模式, true);
    ExpectNear(gcm->OffsetDir, {0, 3, -4});
    ExpectNear(At(), before);

    // Without keep the shoulder frame takes the world offset as its own.
    gcm->SetCameraState(CameraState::肩扛模式);
    ExpectNear(At(), {-4, 3, 0});
}

TEST_F(GameCamera, TheScreenShowsWhatTheCameraFaces) {
    Quad({0, 0, 0}, 4, Color::red());
    Quad({8, 0, 0}, 4, Color::green());
    Drive();
    gcm->SetCaster(caster, true);
    gcm->SetParam({0, 0, -1}, 10, 0, 0, 0, 40);
    gcm->SetCameraState(CameraState::上帝模式);
    DrawFrame();
    EXPECT_EQ(Probe(32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Probe(2, 2), (Rgba{0, 0, 0, 255}));

    gcm->Translate({8, 0, -10}, 0);  // leaves the god view for the free mode, at once
    EXPECT_EQ(gcm->state, CameraState::默认);
    DrawFrame();
    EXPECT_EQ(Probe(32, 32), (Rgba{0, 255, 0, 255}));

    gcm->LookAt({0, 0, 0});  // turns until the next update only
    RenderPipeline::Instance().RequestPicture();
    RenderPipeline::Instance().RenderFrame();
    EXPECT_EQ(Probe(32, 32), (Rgba{255, 0, 0, 255}));
    DrawFrame();
    EXPECT_EQ(Probe(32, 32), (Rgba{0, 255, 0, 255}));
}

TEST_F(GameCamera, TimedActionsEaseAndCallBackOnce) {
    Drive();
    Frames(1);
    int calls = 0;
    auto count = GameCameraManager::Callback::FromLambda([&calls] { ++calls; });

    gcm->Translate({3, 0, 0}, 0, 1, count);  // duration 0: done inside the call
    ExpectNear(At(), {3, 0, 0});
    EXPECT_EQ(calls, 1);
    gcm->Translate({3, 0, 0}, 0.5f, 1, count);  // already there: dropped on its first step
    Frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gcm->cat, nullptr);

    gcm->Translate({13, 0, 0}, 1, 2, count);  // eased with p squared
    Frames(15);
    ExpectNear(At(), {3 + 10 * 0.25f, 0, 0}, 0.05f);
    gcm->Translate({0, 0, 0}, 1, 1, nullptr);  // replaces it: the first callback is never called
    Frames(40);
    ExpectNear(At(), {0, 0, 0});
    EXPECT_EQ(calls, 1);

    // Angles interpolate as plain numbers: 350 to 10 goes the long way, through 180.
    gcm->SetParam({0, 0, -1}, 1, 0, 350, 0, 35);
    Frames(1);
    gcm->RotateSelf({0, 0, -1}, 0, 10, 0, 60, 4, 1, 1, count);
    Frames(15);
    EXPECT_NEAR(gcm->Hor, 180, 1.5);
    EXPECT_NEAR(gcm->Fov, 47.5, 0.5);
    Frames(16);
    EXPECT_NEAR(gcm->Hor, 10, 1e-3);
    EXPECT_NEAR(gcm->Distance, 4, 1e-5);
    EXPECT_EQ(camera->fieldOfView, 60.0f);
    EXPECT_EQ(calls, 2);

    gcm->Translate({1, 0, 0}, -1, 1, count);  // a negative duration counts as none
    ExpectNear(At(), {1, 0, 0});
    EXPECT_EQ(calls, 3);
}

TEST_F(GameCamera, OrbitsTurnAboutWorldUpByTheUnsignedAngle) {
    Drive();
    gcm->transform()->set_position({10, 0, 0});
    Frames(1);
    // From +x towards a point on +z: a quarter turn about up, which takes +x to -z; the distance
    // from the centre eases from 10 to 5.
    gcm->GlobalRotateByVector3({0, 0, 5}, {0, 0, 0}, 1);
    Frames(15);
    const Vector3 half = Quaternion::AngleAxis(45, Vector3::up()) * Vector3(1, 0, 0) * 7.5f;
    ExpectNear(At(), half, 0.3f);
    Frames(16);
    ExpectNear(At(), {0, 0, -5});

    // Around a transform: the global centre follows it.
    auto* centre = SceneObject::Create("centre")->transform();
    centre->set_position({0, 0, -10});
    gcm->GlobalRotateByTransform({0, 0, -20}, centre, 0);
    ExpectNear(gcm->cameraGlobalCenterT->position(), {0, 0, -10});
    ExpectNear(At(), {0, 0, -20});  // half a turn, and from 5 out to 10

    // Degenerate: the centre where the camera is. Dropped, no callback, nothing moves.
    int calls = 0;
    const Vector3 at = At();
    gcm->GlobalRotateByVector3({5, 5, 5}, at, 0, 1, GameCameraManager::Callback::FromLambda([&calls] { ++calls; }));
    ExpectNear(At(), at);
    EXPECT_EQ(calls, 0);

    // Rounding takes the unit vectors' product past 1 here; the orbit still ends where it should.
    const Vector3 from{2.37f, 0.96f, 6.11f};
    gcm->transform()->set_position(from);
    Frames(1);
    gcm->GlobalRotateByVector3(from * 3.0f, {0, 0, 0}, 0);
    ExpectNear(At(), from * 3.0f);
}

TEST_F(GameCamera, CombinedActionsMoveOrOrbitAndSpinAtOnce) {
    Drive();
    gcm->SetTarget(target, true);
    Frames(1);
    gcm->Translate_RotateSelf({0, 0, -1}, {4, 0, 0}, 10, 20, 0, 50, 6, 0);
    EXPECT_EQ(gcm->state, CameraState::默认);
    ExpectNear(At(), {4, 0, 0});
    EXPECT_NEAR(gcm->Ver, 10, 1e-3);
    EXPECT_NEAR(gcm->Hor, 20, 1e-3);
    EXPECT_EQ(camera->fieldOfView, 50.0f);
    EXPECT_EQ(gcm->Distance, 6.0f);

    // About the target point, a quarter turn from +x, which takes it to -z.
    gcm->GlobalRotate_RotateSelf({0, 0, -8}, {0, 1, -1}, 30, 0, 0, 35, 10, 0);
    ExpectNear(At(), {0, 0, -8});
    EXPECT_NEAR(gcm->Ver, 30, 1e-3);
    ExpectNear(gcm->OffsetDir, {0, 1, -1});

    // A mode changed while an action runs is undone at its next step.
    gcm->Translate({0, 0, 0}, 1);
    Frames(5);
    gcm->SetCameraState(CameraState::上帝模式);
    EXPECT_EQ(gcm->state, CameraState::默认);

    // A combined action sends a running in-hold-out move on its way out, whose spin then replaces it.
    gcm->MoveCamera(0, {0, 0, 0}, 0, 0, 0, 0, 0, 1, 5, 1);
    Frames(2);
    gcm->Translate_RotateSelf({0, 0, -1}, {9, 9, 9}, 0, 0, 0, 35, 5, 1);
    EXPECT_EQ(gcm->gca->hold_time, 0.0f);
    Frames(1);
    EXPECT_EQ(gcm->gca->state, 3);
    ASSERT_NE(gcm->cat, nullptr);
    EXPECT_EQ(gcm->cat->cat, CameraAction::CameraActionType::自旋);
}

TEST_F(GameCamera, AnInHoldOutMoveReturnsToTheDefaultGameView) {
    Drive();
    gcm->SetCaster(caster, true);
    gcm->SetDefault({0, 1, -1}, 10, 40, 0, 0, 35);
    gcm->ResetDefault();
    gcm->SetCameraState(CameraState::上帝模式);
    Frames(1);

    gcm->MoveCamera(0, {0, 0, 0}, 20, 0, 0, 10, 5, 1, 2, 1);  // relative: 20 degrees down, 5 further, fov 45
    EXPECT_EQ(gcm->state, CameraState::上帝模式);
    ASSERT_NE(gcm->gca, nullptr);
    EXPECT_NEAR(gcm->gca->toVer, 60, 1e-4);
    EXPECT_NEAR(gcm->gca->toLen, 15, 1e-4);
    Frames(32);
    EXPECT_EQ(gcm->gca->state, 2);
    EXPECT_NEAR(gcm->Ver, 60, 1e-3);
    EXPECT_NEAR(gcm->Fov, 45, 1e-3);
    ExpectNear(At(), Vector3(0, 1, -1).normalized() * 15);
    Frames(60);
    EXPECT_EQ(gcm->gca->state, 3);
    Frames(31);
    EXPECT_EQ(gcm->gca, nullptr);
    EXPECT_EQ(gcm->state, CameraState::上帝模式);
    EXPECT_NEAR(gcm->Ver, 40, 1e-3);
    EXPECT_NEAR(gcm->Distance, 10, 1e-4);
    EXPECT_NEAR(gcm->Fov, 35, 1e-4);

    // Stopped during its way in: the next step starts the way out.
    gcm->MoveCamera(1, {0, 0, -1}, 10, 0, 0, 35, 4, 1, 5, 0.5f);
    EXPECT_EQ(gcm->state, CameraState::肩扛模式);
    Frames(5);
    gcm->StopGameCameraAction();
    Frames(1);
    EXPECT_EQ(gcm->gca->state, 3);
    Frames(16);
    EXPECT_EQ(gcm->gca, nullptr);
    EXPECT_EQ(gcm->state, CameraState::上帝模式);
}

TEST_F(GameCamera, TheTriangleWave) {
    const struct {
        float t, expected;
    } cases[] = {
        {0, 2}, {0.25f, 0}, {0.5f, -2}, {0.75f, 0}, {1, 2}, {1.25f, 0}, {2.5f, -2},
    };
    for (const auto& c : cases) EXPECT_NEAR(GameCameraManager::TriF(c.t, 2, 1), c.expected, 1e-5) << c.t;
}

TEST_F(GameCamera, ShakesAfterItsDelayAndDecaysToNothing) {
    Drive();
    gcm->SetCaster(caster, true);
    gcm->SetParam({0, 0, -1}, 10, 0, 0, 0, 35);
    gcm->SetCameraState(CameraState::上帝模式);
    const Vector3 rest = At();

    gcm->StartShake({0, 1, 0}, 0, 1, 15, 0.2f);
    Frames(5);
    ExpectNear(At(), rest);
    Frames(2);
    EXPECT_GT(Vector3::Distance(At(), rest), 0.01f);

    // In phase on every axis with a period of 1/15 s; the amplitude shrinks with the time left.
    gcm->StartShake({0, 1, 0}, 0, 1, 15, 0);
    Frames(1);
    const float period = 1.0f / 15, t = 1 - Frame;
    const float y = GameCameraManager::TriF(t + period, 1, period), z = GameCameraManager::TriF(t, 0.5f, period);
    ExpectNear(gcm->shakeVec, {0, y, z});
    ExpectNear(At(), rest + gcm->shakeVec);
    Frames(14);
    const float k = 1 - 14 * Frame;  // the decay before this frame's step
    const float t15 = 1 - 15 * Frame;
    ExpectNear(gcm->shakeVec,
               {0, GameCameraManager::TriF(t15 + period, k, period), GameCameraManager::TriF(t15, 0.5f * k, period)});
    Frames(16);
    EXPECT_EQ(gcm->shakeVec, Vector3());
    ExpectNear(At(), rest);

    // A negative angle: a random horizontal direction of the same size.
    gcm->StartShake({1, 0.5f, 0}, -1, 1);
    Frames(1);
    EXPECT_NEAR(gcm->_shakeAmount.magnitude(), Vector3(1, 0.5f, 0).magnitude(), 1e-5);
    EXPECT_NEAR(gcm->_shakeAmount.y, 0.5f, 1e-6);
    const float p = 1.0f / 15;
    for (float phase : {gcm->_phaseX, gcm->_phaseY, gcm->_phaseZ}) {
        EXPECT_GE(phase, 0);
        EXPECT_LE(phase, p);
    }
    gcm->EndShake();
    EXPECT_EQ(gcm->shakeVec, Vector3());
}

TEST_F(GameCamera, ScriptsDriveTheCamera) {
    Run(R"(
            local Game = Vesk.VeskEngine.Game
            local S = Game.CameraState
            assert(S["默认"] == 0 and S["上帝模式"] == 2 and S["聚焦模式"] == 4)
            local gcm = Game.GameCameraManager.Instance
            assert(gcm.State == 0 and gcm.fov == 35 and gcm.offsetDir == Tessel.Vector3(0, 1, -1))
            assert(Game.GameCameraManager.VShake == Tessel.Vector3(0, 0.1, 0))

            gcm:SetDefault(Tessel.Vector3(0, 0, -1), 8, 30, 45, 0, 50)
            gcm:SetParam(Tessel.Vector3(1, 0, 0), 2, 0, 0, 0, 35)
            gcm:ResetDefault()
            assert(gcm.offsetDir == Tessel.Vector3(0, 0, -1) and gcm.distance == 8 and gcm.ver == 30)
            assert(gcm.hor == 45 and gcm.fov == 50 and gcm.State == 0)

            -- A written mode applies at the next update, without converting the offset.
            gcm.State = S["肩扛模式"]
            gcm:GCMUpdate()
            assert(gcm.State == 3 and gcm.offsetDir == Tessel.Vector3(0, 0, -1))

            local done = 0
            gcm:Translate(Tessel.Vector3(1, 2, 3), 0, 1, function() done = done + 1 end)
            assert(done == 1 and gcm.State == 0)
            gcm:Translate(Tessel.Vector3(4, 5, 6), 0)
            gcm:RotateSelf(Tessel.Vector3(0, 1, -1), 10, 20, 0, 40, 3)
            assert(math.abs(gcm.ver - 10) < 1e-3 and math.abs(gcm.hor - 20) < 1e-3 and gcm.distance == 3)
            gcm:ReSetToGameCamera()
            assert(gcm.State == 2 and gcm.distance == 8)
            gcm:StartShake(Game.GameCameraManager.HShake, 0, 0.5)
            gcm:EndShake()
            gcm:LookAt(Tessel.Vector3(0, 0, 0))
            assert(gcm.State == 0)
            gcm.forward = Tessel.Vector3(1, 0, 0)
            assert(math.abs(gcm.hor - 90) < 1e-3)
            assert(gcm.cameraCasterGo.name == "CameraCaster")
    )");
}
