/*
 * Renders two characters with a plate of each type over their heads and checks the result by
 * reading single pixels from the screen. Body gives each view a plain coloured quad, since the
 * views load no model here, and Probe reads a pixel back. The plates are filled before their
 * templates arrive, then frames run until both are built, and one last frame draws the picture
 * that is saved and probed. Probe positions are offsets from the head's projected place, so they
 * follow the camera but depend on the plate's size in pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "NickFixture.h"
#include "base/LayerType.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/FrameLoop.h"
#include "game/nick/NickPad.h"
#include "game/sc/SCV.h"

using namespace VeskTest;
using MMO::NickUI::NickPad;
using Tessel::SceneObject;
using Tessel::Vector3;

namespace {

using Rgba = std::array<int, 4>;

struct PlatePicture : NickFixture {
    /// A flat body 1 wide and 2 tall standing at the view's feet, in one colour.
    static void Body(MMO::SC::SCV& view, Tessel::Color color) {
        auto* body = SceneObject::Create("body");
        body->set_layer(Vesk::VeskEngine::Game::LayerType::Layer_Role_L);
        body->transform()->SetParent(view.gameObject()->transform(), false);
        auto* mesh = Tessel::Object::New<Tessel::Mesh>();
        mesh->vertices = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 2, 0}, {-0.5f, 2, 0}};
        // Both triangles run clockwise as seen from the negative z side; reversing the order would
        // turn the quad's front the other way.
        mesh->triangles = {0, 2, 1, 0, 3, 2};
        mesh->RecalculateBounds();
        body->AddComponent<Tessel::MeshFilter>()->set_mesh(mesh);
        auto* material = Tessel::Object::New<Tessel::Material>(Tessel::Shader::Find("Unlit/Color"));
        material->set_color(color);
        body->AddComponent<Tessel::MeshRenderer>()->set_sharedMaterial(material);
    }
    static Rgba Probe(int x, int y) {
        // With no render texture active, ReadPixels takes its pixel from the screen.
        Tessel::RenderTexture::set_active(nullptr);
        auto* t = Tessel::Object::New<Tessel::Texture2D>(1, 1);
        t->ReadPixels(Tessel::Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const auto p = t->rawData();
        Rgba out{p[0], p[1], p[2], p[3]};
        // The four channels have been copied into the result by now, so the one-pixel texture can
        // go at once and repeated probes leave none behind.
        Tessel::Object::DestroyImmediate(t);
        return out;
    }
    // Wide limits, so that blending or filtering of the bar's picture does not matter, while a
    // body, a dark background or an unfilled bar fails at least one of them.
    static bool Reddish(Rgba c) { return c[0] > 150 && c[1] < 80 && c[2] < 80; }
};

}  // namespace

TEST_F(PlatePicture, BothKindsOfPlateStandOverTheirCharactersHeads) {
    PreparePlaceholder();
    PackPlates();
    PackAtlas("Global_Common", {"main_task_team_bg", "main_task_pro"}, 8, 8);
    struct Character {
        std::shared_ptr<MMO::SC::SCV> view;
        std::shared_ptr<NickPad> pad;
    };
    // Keeps views and plates alive until the last probe.
    std::vector<Character> cast;
    const struct {
        Vector3 at;
        int type;
        Tessel::Color body;
        const char* name;
    } who[] = {{{-3, 0, 2}, 0, {0.2f, 0.4f, 0.9f, 1}, "Ardent"}, {{3, 0, 0}, 1, {0.2f, 0.8f, 0.3f, 1}, "Bryn"}};
    for (const auto& w : who) {
        auto view = std::make_shared<MMO::SC::SCV>();
        view->SetInfo();
        view->BindCollider(7);
        view->set_pos(w.at);
        Body(*view, w.body);
        auto pad = std::static_pointer_cast<NickPad>(Nick().BindHeadPad(view, w.type));
        pad->SetText(w.name);
        pad->SetText2("of the Gate");
        // A time of 0 sets the bar directly, so no glide is still under way when the picture is
        // taken.
        pad->SetBlood(0.6f, 0);
        pad->SetCloud("Hello!", 30);
        pad->SetShow(std::vector<bool>(7, true));
        cast.push_back({view, pad});
    }
    ASSERT_TRUE(FramesUntil([&cast] { return cast[0].pad->done() && cast[1].pad->done(); }));
    // The plates' pictures come from an atlas that may arrive after the template, so a few more
    // frames run once both are built.
    Frames(3);
    for (auto& c : cast) c.view->Update(1 / 30.0f);
    const auto picture = std::filesystem::current_path() / "plates.png";
    // The screenshot and the picture are requested before the frame that draws them; whether the
    // file was saved is asked after it.
    Tessel::RenderPipeline::Instance().CaptureScreenshot(picture.string());
    Tessel::RenderPipeline::Instance().RequestPicture();
    Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(Tessel::RenderPipeline::Instance().screenshotSaved());

    for (const auto& c : cast) {
        const Vector3 head = worldCamera->WorldToScreenPoint(c.view->headGo()->transform()->position());
        const int x = static_cast<int>(head.x), y = static_cast<int>(head.y);
        // The body below the head, the blood bar's fill just above it (its left 60 %), nothing high above.
        const Rgba body = Probe(x, y - 15);
        // Green and blue together come to about 331 for the first body and 280 for the second,
        // well above 200, while an empty background stays far below.
        EXPECT_GT(body[2] + body[1], 200) << "body under " << x << "," << y;
        // A bar filled to 0.6 ends a tenth of its width right of the centre, so 20 pixels to the
        // left is inside the fill and 30 to the right is beyond it.
        EXPECT_TRUE(Reddish(Probe(x - 20, y + 7))) << "blood fill over " << x << "," << y;
        EXPECT_FALSE(Reddish(Probe(x + 30, y + 7))) << "the bar's empty part";
        const Rgba sky = Probe(x, y + 170);
        EXPECT_LT(sky[0] + sky[1] + sky[2], 100) << "nothing far above the plate";
    }
}
