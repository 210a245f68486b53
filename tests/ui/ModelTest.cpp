/*
 * Covers model slots, each rendering a model with its own camera into a texture for a raw image,
 * and the component that spins the model under a drag. The first test reads a slot's state through
 * its life, up to its destruction and refused sizes. The next two place a red square in a slot,
 * send pointer events and compare the resulting angle, one of them also the pixels. The last calls
 * the click filter and the camera placement directly, without input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "WidgetFixture.h"
#include "base/LayerType.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "ui/model/UIModel.h"
#include "ui/model/USpinModel.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;

namespace {

struct ModelSlot : WidgetTest {
    /// A red square of one unit, three units in front of the slot's camera, upright and facing it.
    static SceneObject* Square(UIModel& slot) {
        auto* o = SceneObject::Create("Square");
        o->transform()->SetParent(slot.GetUIModelRoot()->transform(), false);
        // The slot's camera draws this layer only, so a square on another layer would not appear.
        o->set_layer(Vesk::VeskEngine::Game::LayerType::Layer_UIModel_L);
        Transform* cam = slot.GetCamera()->transform();
        // A world position, set after parenting, so the slot's far offset needs no thought.
        o->transform()->set_position(cam->position() + cam->forward() * 3);
        auto* mesh = Object::New<Mesh>();
        mesh->vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        mesh->triangles = {0, 1, 2, 2, 3, 0, 0, 2, 1, 2, 0, 3};  // both faces
        mesh->RecalculateBounds();
        o->AddComponent<MeshFilter>()->set_mesh(mesh);
        auto* material = Object::New<Material>(Shader::Find("Unlit/Color"));
        material->set_color(Color(1, 0, 0, 1));
        o->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
        return o;
    }
};

}  // namespace

TEST_F(ModelSlot, SlotsStandApartFarAboveTheWorldAndKeyOutTheirBackgroundWithoutAlpha) {
    UIModel first(0, nullptr, 1, 2, 64, 64, RenderTextureFormat::ARGB32);
    UIModel fourth(3, nullptr, 0, 0, 64, 64, RenderTextureFormat::RGB565);
    EXPECT_EQ(first.GetUIModelRoot()->transform()->position(), Vector3(0, 10000, 0.29f));
    // Slots are spaced 100 units apart along x: index 0 stands at 0, index 3 at 300.
    EXPECT_EQ(fourth.GetUIModelRoot()->transform()->position(), Vector3(300, 10000, 0.29f));
    EXPECT_EQ(fourth.GetUIModelRoot()->name(), "model3");
    EXPECT_EQ(first.Mode(), 1);
    EXPECT_EQ(first.ratioMode(), 2);

    EXPECT_EQ(first.material(), nullptr);  // its texture keeps alpha
    // RGB565 has no alpha channel to mark the background as clear, so this slot needs a material
    // that is told the background colour.
    ASSERT_NE(fourth.material(), nullptr);
    EXPECT_FLOAT_EQ(fourth.material()->GetFloat("_BGDiff"), 0.02f);
    EXPECT_EQ(fourth.material()->GetColor("_BGColor"), UIModel::defaultCameraBgColor);
    fourth.SetBgColor(1, 0, 0);
    EXPECT_EQ(fourth.GetCamera()->backgroundColor, Color(1, 0, 0, 1));

    Camera* cam = fourth.GetCamera();
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->cullingMask, 1u << Vesk::VeskEngine::Game::LayerType::Layer_UIModel_L);
    EXPECT_EQ(cam->targetTexture(), fourth.texture());
    fourth.SetSizeAndPosition(3, {0, 1, 2});
    EXPECT_FLOAT_EQ(cam->orthographicSize, 3);
    fourth.ResetSizeAndPosition();
    EXPECT_EQ(cam->transform()->localPosition(), UIModel::defaultCameraLocalPosition);
    fourth.SetActive(false);
    EXPECT_FALSE(fourth.IsActive());
    fourth.Destroy();
    EXPECT_FALSE(fourth.IsActive());
    fourth.SetSizeAndPosition(3, {0, 1, 2});  // no camera: logged, nothing changes
    first.Destroy();

    // A size the device refuses raises and leaves nothing in the scene.
    for (const auto& [w, h] : {std::pair{8193, 64}, std::pair{64, 9000}}) {
        EXPECT_THROW(UIModel(7, nullptr, 0, 0, w, h, RenderTextureFormat::ARGB32), std::exception) << w << "x" << h;
        // When a constructor throws, the destructor does not run, so the constructor itself has to
        // remove the scene object it made. Looking it up by name shows that it did.
        EXPECT_EQ(SceneObject::Find("model7"), nullptr);
    }
}

TEST_F(ModelSlot, AModelShowsInARawImageAndTurnsUnderADrag) {
    UIModel slot(1, nullptr, 0, 0, 64, 64, RenderTextureFormat::RGB565);
    SceneObject* square = Square(slot);
    // Blue fills the whole screen, so a keyed-out pixel of the model's image reads as blue. It is
    // no raycast target, so pointer events are left to the model.
    Make<Image>("Behind", {100, 50}, {200, 100}, Color(0, 0, 1, 1))->raycastTarget = false;
    auto* raw = Make<RawImage>("Model", {100, 50}, {80, 80}, Color::white());
    slot.SetRawImage(*raw);
    auto* spin = raw->sceneObject()->AddComponent<USpinModel>();
    spin->SetTarget(square->transform(), nullptr);
    int clicks = 0;
    spin->onClick = Delegate<void()>::FromLambda([&] { ++clicks; });
    Frames(1);

    DrawFrame();
    SavePicture("model-front");
    const Rgba behind{0, 0, 255, 255};
    EXPECT_EQ(Probe(100, 50), (Rgba{255, 0, 0, 255}));  // the square
    // The raw image spans x from 60 to 140, so 65 is still inside it but beside the square.
    EXPECT_EQ(Probe(65, 50), behind);                   // the grey background keyed out

    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 101, 50);  // a click, not a drag
    EXPECT_EQ(clicks, 1);

    Drag({65, 50}, {155, 50}, 9);  // 90 pixels right: a quarter turn back, half a degree a pixel
    EXPECT_EQ(clicks, 1);
    // 90 pixels at half a degree each make 45 degrees, taken off 0: 360 - 45 = 315. The second
    // drag goes on from there to 270, where the flat square is seen from its edge.
    EXPECT_NEAR(square->transform()->localEulerAngles().y, 315, 1e-3);
    Drag({65, 50}, {155, 50}, 9);
    EXPECT_NEAR(square->transform()->localEulerAngles().y, 270, 1e-3);
    DrawFrame();
    SavePicture("model-edge-on");
    EXPECT_EQ(Probe(100, 50), behind);  // edge on to the camera: nothing shows
}

TEST_F(ModelSlot, OnTheGamesCameraCanvasADragTurnsTheModelHalfADegreeAPixel) {
    UseGameCanvas({400, 200});
    UIModel slot(2, nullptr, 0, 0, 64, 64, RenderTextureFormat::ARGB32);
    SceneObject* square = Square(slot);
    // The canvas is 400 by 200 units on a screen of 200 by 100 pixels, so positions and sizes here
    // are twice those on the screen. Pointer events stay in screen pixels.
    auto* raw = Make<RawImage>("Model", {200, 100}, {160, 160}, Color::white());  // (100, 50) on the screen
    slot.SetRawImage(*raw);
    auto* spin = raw->sceneObject()->AddComponent<USpinModel>();
    spin->SetTarget(square->transform(), nullptr);
    int clicks = 0;
    spin->onClick = Delegate<void()>::FromLambda([&] { ++clicks; });
    Frames(1);
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 102, 50);
    EXPECT_EQ(clicks, 1);
    Drag({65, 50}, {125, 50}, 6);  // 60 pixels right: 30 degrees back
    EXPECT_EQ(clicks, 1);
    // The turn follows screen pixels: 60 * 0.5 = 30, so 360 - 30 = 330. Counted in canvas units,
    // the same drag would be 120 long and turn the model by 60.
    EXPECT_NEAR(square->transform()->localEulerAngles().y, 330, 1e-3);
}

TEST_F(ModelSlot, ClicksIgnoreMovesRightOrUpAndTheCameraCirclesTheTarget) {
    auto* spin = SceneObject::Create("Spin")->AddComponent<USpinModel>();
    const struct {
        Vector2 release;
        bool ignored;
    } cases[] = {{{2, 0}, false}, {{4, 0}, true}, {{-10, 0}, false}, {{0, 4}, true}, {{0, -10}, false}};
    for (const auto& c : cases) EXPECT_EQ(spin->IgnoreClick(c.release, {0, 0}), c.ignored) << c.release.x;
    spin->SetClickIgnoreThreshold(5, 5);
    EXPECT_FALSE(spin->IgnoreClick({4, 4}, {0, 0}));

    auto* target = SceneObject::Create("Target")->transform();
    auto* cam = SceneObject::Create("Cam")->AddComponent<Camera>();
    cam->transform()->set_position({3, 0, 4});  // 5 away on the horizontal plane
    spin->SetTarget(target, cam);
    // The radius is the horizontal distance from camera to target, here sqrt(3 * 3 + 4 * 4) = 5.
    EXPECT_FLOAT_EQ(spin->radius, 5);
    EXPECT_NEAR(target->localEulerAngles().y, 180, 1e-3);
    const Vector3 at = cam->transform()->position();
    // The angle used is 3.14, not exactly pi: 5 * sin(3.14) is about 0.008, well above the
    // tolerance, so the term must stay. The cosine differs from -1 by so little that z can be
    // written as 4 - 5.
    EXPECT_NEAR(at.x, 3 + 5 * std::sin(3.14f), 1e-4);
    EXPECT_NEAR(at.y, 1, 1e-5);
    EXPECT_NEAR(at.z, 4 - 5, 1e-4);
    // Looking at the target from where it was placed, before the lift.
    EXPECT_NEAR(Vector3::Dot(cam->transform()->forward(), (target->position() - (at - Vector3(0, 1, 0))).normalized()),
                1, 1e-5);
}
