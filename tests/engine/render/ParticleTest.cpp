/*
 * Runs particle systems through whole frames or by direct calls to Simulate, and checks how many
 * particles live, where they are and what is drawn. The fixture fixes the clock's step, which
 * turns frame counts into exact times: 30 frames make one second. Tests that need a known number
 * of particles stop the system first and then call Emit, since a new system plays by itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/device/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Transform.h"

using namespace Tessel;

namespace {

struct Particles : ::testing::Test {
    void SetUp() override {
        DisplayOptions options;
        options.width = options.height = 64;
        options.headless = true;
        Display::Instance().Configure(options);
        RegisterSceneTypes(TypeRegistry::Instance());
        RegisterRenderTypes(TypeRegistry::Instance());
        // Without a fixed step the time per frame would depend on the machine, and the counts
        // below with it.
        Clock::Instance().SetFixedStep(true);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Instance().RunFrame();
    }
    static ParticleSystem* Make(Vector3 at = {}) {
        auto* o = SceneObject::Create("Sparks");
        o->transform()->set_position(at);
        return o->AddComponent<ParticleSystem>();
    }
};

}  // namespace

TEST_F(Particles, PlayEmitsAtItsRateAndStopLetsThemRunOut) {
    ParticleSystem* sparks = Make();
    sparks->lifetime = 2;
    EXPECT_TRUE(sparks->isPlaying());  // played on waking
    Frames(30);
    // One second at the default rate of 10 per second. With a lifetime of 2 none has died yet.
    EXPECT_EQ(sparks->particleCount(), 10);
    sparks->Stop();
    EXPECT_FALSE(sparks->isEmitting());
    // Now at 2.5 seconds: particles born in the first half second are gone, the later ones remain.
    Frames(45);
    EXPECT_GT(sparks->particleCount(), 0);
    EXPECT_LT(sparks->particleCount(), 10);  // the first ones have had their two seconds
    // 91 frames pass 3 seconds, when the last particle, born at about 1 second, runs out. Being
    // stopped thus takes both no emission and no particles.
    Frames(16);
    EXPECT_TRUE(sparks->isStopped());

    // A system that does not loop emits for its duration, then plays out.
    sparks->loop = false;
    sparks->duration = 0.5f;
    sparks->Play();
    Frames(30);
    EXPECT_EQ(sparks->particleCount(), 5);
    EXPECT_FALSE(sparks->isEmitting());
    EXPECT_TRUE(sparks->isPlaying());
    // Emission ended at 0.5 seconds and lifetimes are 2, so the last particle is gone by 2.5
    // seconds, and these frames lead to 3.
    Frames(60);
    EXPECT_FALSE(sparks->isPlaying());
    EXPECT_EQ(sparks->particleCount(), 0);
}

TEST_F(Particles, TheObjectsScaleScalesSpeedAndSizeAndGravityPulls) {
    const struct {
        float scale, gravity;
        Vector3 after;
    } cases[] = {
        {1, 0, {0, 0, 5}},
        {2, 0, {0, 0, 10}},
        {0.5f, 1, {0, -9.81f, 2.5f}},
    };
    for (const auto& c : cases) {
        ParticleSystem* sparks = Make();
        sparks->transform()->set_localScale({c.scale, c.scale, c.scale});
        sparks->playOnAwake = false;
        // Stops the emission that began on waking, so that Simulate adds nothing to the one
        // particle from Emit.
        sparks->Stop();
        sparks->spread = 0;  // straight along the object's forward
        sparks->gravityScale = c.gravity;
        sparks->Emit(1);
        // One step of a whole second. The drop of 9.81, not half of it, means that the velocity
        // takes up the gravity before the particle is moved.
        sparks->Simulate(1);
        ASSERT_EQ(sparks->particleCount(), 1);
        const Vector3 p = sparks->GetParticlePositions()[0];
        EXPECT_NEAR(p.y, c.after.y, 1e-4) << c.scale;
        EXPECT_NEAR(p.z, c.after.z, 1e-4) << c.scale;
        // A single particle's bounds are its own size, 1 by default, times the object's scale.
        EXPECT_NEAR(sparks->bounds().size.x, c.scale, 1e-4) << c.scale;
    }
}

TEST_F(Particles, ParticlesAreDrawnWhereTheyAre) {
    auto* eye = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    eye->transform()->set_position({0, 0, -10});
    eye->orthographic = true;
    eye->orthographicSize = 5;
    eye->backgroundColor = Color::black();
    ParticleSystem* sparks = Make({2, 0, 0});
    sparks->Stop();
    // Without speed the particle stays at the object's place, where the pixel is probed.
    sparks->speed = 0;
    sparks->size = 2;
    sparks->color = Color::red();
    sparks->Emit(1);
    RenderPipeline::Instance().RequestPicture();
    FrameLoop::Instance().RunFrame();
    auto pixel = [](int x, int y) {
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(1, 1);
        t->ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const int red = t->rawData()[0];
        Object::DestroyImmediate(t);
        return red;
    };
    // The view is 10 units over 64 pixels, 6.4 pixels to a unit, so 2 units are about 13 pixels.
    EXPECT_GT(pixel(32 + 13, 32), 200);  // 2 units right of the middle, freshly born
    EXPECT_EQ(pixel(32 - 13, 32), 0);
}

TEST_F(Particles, SettingsThatAreNoNumbersOrTooLargeEmitNothingOrAtMostTheCap) {
    ParticleSystem* sparks = Make();
    sparks->emitRate = std::nanf("");
    sparks->Simulate(1);
    sparks->Simulate(std::nanf(""));
    EXPECT_EQ(sparks->particleCount(), 0);
    // The rate is made valid again, so that the duration is the one setting at fault in the next
    // step.
    sparks->emitRate = 10;
    sparks->loop = false;
    sparks->duration = std::nanf("");
    sparks->Simulate(1);
    EXPECT_EQ(sparks->particleCount(), 0);
    sparks->maxParticles = 2000000000;
    // Both the limit and the request are far above the system's own ceiling of 100000, which must
    // win over maxParticles.
    sparks->Emit(2000000000);
    EXPECT_EQ(sparks->particleCount(), 100000);
}
