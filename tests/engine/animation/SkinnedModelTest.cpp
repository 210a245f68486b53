/*
 * Takes a skinned walker from packed bytes to lit pixels and bone poses. A glTF model is packed
 * into a bundle in memory, loaded and instantiated, then moved by its Animation component or by an
 * Animator with a controller from the same bundle. Time goes on by a fixed step per frame, so a
 * number of frames stands for a known clip time. The fixture prepares display, types and clock
 * before each test, and an error in the console fails the running test.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/device/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Transform.h"
#include "pack/BundleWriter.h"
#include "support/WalkerModel.h"

using namespace Tessel;

namespace {

struct SkinnedModel : ::testing::Test {
    void SetUp() override {
        DisplayOptions options;
        options.width = options.height = 64;
        options.headless = true;
        Display::Instance().Configure(options);
        RegisterSceneTypes(TypeRegistry::Instance());
        RegisterRenderTypes(TypeRegistry::Instance());
        RegisterAnimationTypes(TypeRegistry::Instance());
        // The tests count on a step of a thirtieth of a second: 15 frames are taken as half a
        // second of a clip.
        Clock::Instance().SetFixedStep(true);
        Console::Instance().AddListener(
            Console::Listener::FromLambda([](const std::string& m, const std::string&, LogKind k) {
                if (k == LogKind::Error) ADD_FAILURE() << m;
            }));
    }

    /// The packed walker, loaded as the player loads it.
    static Bundle* Walker(std::vector<VeskPack::SourceFile> files = {}) {
        // The buffer is packed below under the same name that the model is built with. Extra files
        // from the caller share the bundle, so a controller among them can name the walker's
        // clips.
        VeskTest::WalkerModel model("Walker.bin");
        files.push_back({"Walker.gltf", ToBytes(model.text())});
        files.push_back({"Walker.bin", Bytes(model.bin.begin(), model.bin.end())});
        return Bundle::LoadFromMemory(VeskPack::PackBundle("walker.ab", std::move(files)).bytes);
    }

    /// Whether the pixel under a world point (x, y) is lit: 10 units over 64 pixels, centred.
    static bool Lit(float x, float y) {
        // Without an active render texture the pixel comes from the display's own picture. For
        // (0.3, 1.9) it is floor(33.92) and floor(44.16), so pixel (33, 44), with y counted
        // upwards as in the world.
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(1, 1);
        t->ReadPixels(Rect(std::floor(32 + 6.4f * x), std::floor(32 + 6.4f * y), 1, 1), 0, 0);
        const bool lit = t->rawData()[0] > 128;
        Object::DestroyImmediate(t);
        return lit;
    }

    // Runs n frames and asks for a picture before each one, so that Lit reads what the last frame
    // drew.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            RenderPipeline::Instance().RequestPicture();
            FrameLoop::Instance().RunFrame();
        }
    }
};

}  // namespace

TEST_F(SkinnedModel, APackedModelWalksWhereItsClipMovesItsBones) {
    Bundle* bundle = Walker();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"Walker", "Walker/Strip", "Walker/default", "Walker/turn", "Walker/walk"}));
    auto* camera = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    camera->transform()->set_position({0, 0, -10});
    camera->orthographic = true;
    // Half the height of the view, which gives 10 units over 64 pixels, the scale that Lit
    // assumes.
    camera->orthographicSize = 5;
    camera->backgroundColor = Color::black();

    auto* model = bundle->LoadAsset<Template>("Walker");
    ASSERT_NE(model, nullptr);
    SceneObject* walker = model->Instantiate();
    auto* skin = walker->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->bones.size(), 2u);
    EXPECT_EQ(skin->bones[1]->sceneObject()->name(), "Knee");
    EXPECT_EQ(skin->bones[1]->sceneObject()->transform()->root(), walker->transform());  // the copy's own bones
    EXPECT_EQ(skin->rootBone()->sceneObject()->name(), "Hips");

    Frames(1);  // "walk" is the default clip and plays by itself
    EXPECT_TRUE(Lit(0.3f, 1.9f));
    EXPECT_FALSE(Lit(-1.0f, 1.9f));
    EXPECT_TRUE(Lit(0, 0.5f));
    Frames(14);  // half a second: the knee is one unit over, to our -x, and the feet stay
    EXPECT_FALSE(Lit(0.3f, 1.9f));
    EXPECT_TRUE(Lit(-1.0f, 1.9f));
    EXPECT_TRUE(Lit(0, 0.5f));

    auto* animation = walker->GetComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(animation->Play("turn"));
    // Setting the time and sampling poses the bones at once, without a frame that would move the
    // clip on.
    animation->GetState("turn")->time = 0.5f;
    animation->Sample();
    // Half of glTF's quarter turn about z, mirrored: the knee's top corner, (-0.5, 1) from the knee in
    // our space, turns an eighth the other way, to (0.354, 1.061).
    const auto baked = skin->BakeMesh();
    // Taking the knee's position away leaves the turn alone: an eighth clockwise gives x = 0.7071
    // * (-0.5 + 1) = 0.3536 and y = 0.7071 * (0.5 + 1) = 1.0607.
    const Vector3 knee = skin->bones[1]->position();
    EXPECT_NEAR(baked[5].x - knee.x, 0.35355, 1e-4);
    EXPECT_NEAR(baked[5].y - knee.y, 1.06066, 1e-4);
    EXPECT_NEAR(baked[0].x, 0.5, 1e-4);  // glTF's (-0.5, 0), on the hips
}

TEST_F(SkinnedModel, AControllerOfTheBundleDrivesTheModelsClips) {
    // The motions name their clips in two ways, by the last segment, walk, and by the full path,
    // Walker/turn; both must resolve within this bundle.
    Bundle* bundle = Walker({{"WalkerMoves.controller.json", ToBytes(R"({"name": "walker",
        "parameters": [{"name": "turning", "type": "Bool"}],
        "layers": [{"name": "Base Layer", "defaultState": "walk",
          "states": [{"name": "walk", "motion": "walk"}, {"name": "turn", "motion": "Walker/turn"}],
          "transitions": [{"from": "walk", "to": "turn", "conditions": [{"parameter": "turning", "mode": "If"}]}]}]})")}});
    ASSERT_NE(bundle, nullptr);
    auto* controller = bundle->LoadAsset<AnimatorController>("WalkerMoves");
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->animationClips().size(), 2u);
    EXPECT_EQ(controller->animationClips()[1]->name(), "turn");

    SceneObject* walker = bundle->LoadAsset<Template>("Walker")->Instantiate();
    // The Animation component would go on playing walk by itself and write the same bones as the
    // Animator.
    walker->GetComponent<Animation>()->set_enabled(false);
    auto* animator = walker->AddComponent<Animator>();
    animator->set_runtimeAnimatorController(controller);
    Frames(15);
    Transform* knee = walker->transform()->Find("Hips/Knee");
    EXPECT_NEAR(knee->localPosition().x, -1, 0.05);  // half way through walking
    animator->SetBool("turning", true);
    Frames(15);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("turn"));
    // Euler angles read from 0 to 360, so -45 degrees appears as 315. The clip turns 90 degrees a
    // second, 3 a frame, so a tolerance of 4 allows for one frame of delay in the transition.
    EXPECT_NEAR(knee->localEulerAngles().z, 360 - 45, 4);  // turning the other way, in our space
}

TEST_F(SkinnedModel, AnAnimatorNobodySeesRestsItsBonesUnlessToldToAlwaysAnimate) {
    Bundle* bundle = Walker({{"WalkerMoves.controller.json", ToBytes(R"({"layers": [{"name": "Base Layer",
        "states": [{"name": "walk", "motion": "walk"}]}]})")}});
    ASSERT_NE(bundle, nullptr);
    auto* camera = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    camera->transform()->set_position({0, 0, -10});
    camera->orthographic = true;
    camera->orthographicSize = 5;
    const struct {
        AnimatorCullingMode mode;
        float x;
        bool moves, runs;
    } cases[] = {
        {AnimatorCullingMode::CullUpdateTransforms, 0, true, true},  // seen
        {AnimatorCullingMode::CullUpdateTransforms, 50, false, true},
        {AnimatorCullingMode::CullCompletely, 50, false, false},
        {AnimatorCullingMode::AlwaysAnimate, 50, true, true},
    };
    for (const auto& c : cases) {
        SceneObject* walker = bundle->LoadAsset<Template>("Walker")->Instantiate();
        // The view reaches from -5 to 5, so a walker at 50 is out of sight.
        walker->transform()->set_position({c.x, 0, 0});
        walker->GetComponent<Animation>()->set_enabled(false);
        auto* animator = walker->AddComponent<Animator>();
        animator->cullingMode = c.mode;
        animator->set_runtimeAnimatorController(bundle->LoadAsset<AnimatorController>("WalkerMoves"));
        Frames(10);
        // A local position leaves out the walker's own offset, so the same threshold serves at 0
        // and at 50. Ten frames are a third of a second, enough to take a moving knee well past
        // -0.1.
        const float knee = walker->transform()->Find("Hips/Knee")->localPosition().x;
        EXPECT_EQ(knee < -0.1f, c.moves) << static_cast<int>(c.mode) << " at " << c.x;
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime > 0.1f, c.runs) << static_cast<int>(c.mode);
        Object::DestroyImmediate(walker);
    }
}
