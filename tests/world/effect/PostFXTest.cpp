#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "world/ScreenFixture.h"
#include "world/effect/GLW6_DistortionAndBloom.h"
#include "world/effect/PostFXUtils.h"

using namespace Tessel;
using Vesk::VeskEngine::Game::GLW6_DistortionAndBloom;
using Vesk::VeskEngine::Game::PostFXUtils;
using Type = PostFXUtils::POST_FX_TYPE;

namespace {

/// The game's effect shaders as the shader list ships them, on a 64 x 32 screen whose main camera
/// sees 20 x 10 units around the origin.
struct PostFX : VeskTest::ScreenFixture {
    PostFX() {
        OpenScreen(64, 32);
        for (const char* name : {"Q5/Post/PostGray", "Q5/Post/RadialBlur", "Q5/Post/MobileBloom", "Q5/Post/Twist",
                                 "Hidden/GLW6Bloom", "Hidden/GLW6BloomAdditive"}) {
            std::ifstream in(std::string(VESK_TEST_SOURCE_DIR) + "/../../sample/Vesk/Shaders/ShaderList/" + name +
                             ".glsl");
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_FALSE(text.str().empty()) << name;
            Shader::Add(name, text.str());
        }
        auto* object = SceneObject::Create("Main Camera");
        object->transform()->set_position({0, 0, -10});
        camera = object->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 5;
        camera->backgroundColor = Color::black();
    }
    /// Within a few steps of the colour on each of red, green and blue.
    static testing::AssertionResult Near(const Rgba& got, const Rgba& want) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 4)
                return testing::AssertionFailure() << Show(got) << " is not " << Show(want);
        return testing::AssertionSuccess();
    }
    static std::string Show(const Rgba& c) {
        return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    }
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(PostFX, GreyFadesThePictureWithOneMaterialAndOffGivesItBack) {
    camera->backgroundColor = Color::red();
    Run(R"lua(
        local P = Vesk.VeskEngine.Game.PostFXUtils
        assert(P.POST_FX_TYPE.PFT_GRAY == 1 and P.POST_FX_TYPE.PFT_TWIST == 4)
        P.SetGrayState(1, 1)
    )lua");
    PostFXUtils* pfu = PostFXUtils::Instance();
    ASSERT_NE(pfu, nullptr);
    EXPECT_EQ(pfu->sceneObject(), camera->sceneObject());
    Ref<Material> first = pfu->material();
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{76, 76, 76}));  // the red's luminance

    PostFXUtils::SetGrayState(0.5f, 1);
    EXPECT_EQ(pfu->material(), first.Get());  // the same effect keeps its material
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{166, 38, 38}));

    PostFXUtils::SetOffState();
    EXPECT_FALSE(first);
    EXPECT_FALSE(pfu->enabled());
    EXPECT_EQ(pfu->postType(), Type::PFT_OFF);
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{255, 0, 0}));

    // Enabled with the effect off, the picture goes through unchanged.
    pfu->set_enabled(true);
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{255, 0, 0}));

    Run(R"lua(
        local P = Vesk.VeskEngine.Game.PostFXUtils
        assert(not P.GetDepthTextureState())
        P.SetDepthTextureState(true)
        assert(P.GetDepthTextureState())
        P.DestroyInstance()
    )lua");
    EXPECT_EQ(camera->sceneObject()->GetComponent<PostFXUtils>(), nullptr);
    EXPECT_EQ(PostFXUtils::curCamera(), nullptr);
}

TEST_F(PostFX, RadialBlurDrawsTowardsItsCentreAndTwistTurnsThePicture) {
    Quad({0, 0, 0}, 4, Color::red());  // pixels 25.6 to 38.4 across, 9.6 to 22.4 up
    PostFXUtils::SetRadialBlurState({0.5f, 0.5f, 0}, 5);
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{255, 0, 0}));
    const Rgba outside = Probe(42, 16);  // 1 unit beyond the edge: taps halfway to the centre reach in
    EXPECT_GT(outside[0], 30) << Show(outside);
    EXPECT_LT(outside[0], 225) << Show(outside);

    PostFXUtils::SetTwistState({0.5f, 0.5f, 1, 0}, 0, 0, 0);
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{255, 0, 0}));
    EXPECT_TRUE(Near(Probe(42, 16), Rgba{0, 0, 0}));  // no angle, no turn
    PostFXUtils::SetTwistState({0.25f, 0.5f, 1, 0}, 3, 0, 0);
    DrawFrame();
    // Around a centre left of the square, its middle row turns away upwards.
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{0, 0, 0}));
}

TEST_F(PostFX, BloomBrightensThroughEitherBlurAndTheTintFadesIntoTheOtherReduction) {
    camera->backgroundColor = Color(0.25f, 0.25f, 0.25f, 1);
    // Intensity 1 keeps everything: a flat picture blurs to itself and is added once more.
    PostFXUtils::SetBloomState(1, 0, 0, 4, 1, 1);
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{128, 128, 128}));
    PostFXUtils::SetBloomState(1, 0, 0, 4, 1, 2);
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{128, 128, 128}));
    PostFXUtils::SetBloomState(1, 0, 0, 4, 0, 2);  // nothing of the bloom added
    DrawFrame();
    EXPECT_TRUE(Near(Probe(32, 16), Rgba{64, 64, 64}));

    // The tint falls by 2.75 a second, 1/30 s a frame: at least 0.5 for five frames.
    PostFXUtils::SetBloomState(0.5f, 0, 1, 4, 1, 1);
    PostFXUtils* pfu = PostFXUtils::Instance();
    std::vector<int> passes;
    for (int i = 0; i < 7; ++i) {
        DrawFrame();
        passes.push_back(pfu->lastReductionPass());
    }
    EXPECT_EQ(passes, (std::vector<int>{5, 5, 5, 5, 5, 1, 1}));
    EXPECT_NEAR(pfu->_bloom_agonyTint, 1 - 7 * 2.75f / 30, 1e-4);
}

TEST_F(PostFX, TheGrabTextureBloomGlowsAroundBrightThingsAndFollowsTheScreen) {
    Quad({0, 0, 0}, 4, Color::white());  // pixels 25.6 to 38.4 across
    DrawFrame();
    EXPECT_TRUE(Near(Probe(44, 16), Rgba{0, 0, 0}));

    PostFXUtils::EnableGLW6_DAB(0.25f, 0.1f, 0, 7, 2, false, false);
    GLW6_DistortionAndBloom* dab = PostFXUtils::dab();
    ASSERT_NE(dab, nullptr);
    EXPECT_EQ(dab->forCameraCopyCam(), camera);
    DrawFrame();
    DrawFrame();
    ASSERT_NE(dab->source(), nullptr);
    EXPECT_EQ(dab->source()->width(), 16);
    EXPECT_EQ(dab->destination()->width(), 8);  // half the grab texture below a factor of 0.99
    EXPECT_EQ(Shader::globals().at("_GrabTextureMobile").texture.Get(), dab->source());
    EXPECT_FALSE(Shader::IsKeywordEnabled("DISTORT_OFF"));
    // The grab texture holds the scene, and its bloom is added around the square.
    const Rgba glow = Probe(44, 16);
    EXPECT_GT(glow[0], 40) << Show(glow);
    EXPECT_EQ(glow[0], glow[2]);  // white light, white glow
    EXPECT_TRUE(Near(Probe(2, 2), Rgba{0, 0, 0}));

    // A factor changed by less than 0.01 keeps the textures; the screen's size remakes them, and
    // 270 rows halved give log2(135) - 1, so 6 levels.
    Ref<RenderTexture> before = dab->source();
    dab->RenderTextureResolutoinFactor = 0.255f;
    Frames(1);
    EXPECT_EQ(dab->source(), before.Get());
    dab->RenderTextureResolutoinFactor = 0.5f;
    Screen::SetResolution(960, 540);
    DrawFrame();
    EXPECT_FALSE(before);  // released, not left behind
    EXPECT_EQ(dab->source()->height(), 270);
    EXPECT_EQ(dab->lastIterations(), 6);

    PostFXUtils::DisableGLW6_DAB();
    EXPECT_FALSE(dab->enabled());
    Ref<RenderTexture> grab = dab->source();
    PostFXUtils::DestroyInstance();
    EXPECT_FALSE(grab);
    EXPECT_EQ(PostFXUtils::dab(), nullptr);
}
