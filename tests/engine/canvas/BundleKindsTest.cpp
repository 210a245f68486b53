/*
 * Checks the kinds of asset a bundle can hold for the canvas, from the packed file to the pixel on
 * screen. Each test packs good and deliberately broken files together, gathers console errors
 * through a listener, loads the good assets first and requires that no error has come up, then
 * loads the broken ones and counts the errors. Drawing closes the loop: an image made with a
 * loaded sprite or material is rendered for one frame and a pixel at its position is read back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/assets/Bundle.h"
#include "engine/canvas/CanvasFixture.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/MeshText.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Console.h"
#include "pack/BundleWriter.h"

using namespace Tessel;
using namespace VeskTest;

namespace {

// If the font file cannot be opened, the stream yields nothing and the result is empty.
Bytes SystemFont() {
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(CanvasFixture, BundlesGiveTexturesMaterialsAtlasesAndFonts) {
    auto* picture = Object::New<Texture2D>(4, 2);
    picture->SetPixel(3, 1, Color::green());
    const Bytes png = picture->EncodeToPNG();
    // Two entries are wrong on purpose. Broken names a shader that does not exist. The sprite in
    // Outside starts at x 3 and is 2 wide, so it ends at 5 in a texture only 4 wide; "dot" starts
    // at the same x but is 1 wide and just fits.
    std::vector<VeskPack::SourceFile> files = {
        {"ui/Icon.png", png},
        {"ui/Red.material.json", ToBytes(R"({"shader": "UI/Default", "renderQueue": 3100, "keywords": ["GRAY"],
                    "colors": {"_Color": [1, 0, 0]}, "textures": {"_MainTex": {"asset": "ui/Icon"}}})")},
        {"ui/Broken.material.json", ToBytes(R"({"shader": "No/Such"})")},
        {"ui/Common.atlas.json",
         ToBytes(
             R"({"texture": {"asset": "ui/Icon"}, "sprites": [{"name": "dot", "rect": [3, 1, 1, 1], "pivot": [0, 0]},
                    {"name": "left", "rect": [0, 0, 2, 2]}]})")},
        {"ui/Outside.atlas.json", ToBytes(R"({"texture": {"asset": "ui/Icon"}, "sprites": [{"rect": [3, 1, 2, 1]}]})")},
        {"fonts/Micro.ttf", SystemFont()},
    };
    std::vector<std::string> errors;
    Console::Instance().AddListener(
        Console::Listener::FromLambda([&](const std::string& m, const std::string&, LogKind k) {
            if (k == LogKind::Error) errors.push_back(m);
        }));
    Bundle* bundle = Bundle::LoadFromMemory(VeskPack::PackBundle("ui.ab", std::move(files)).bytes);
    ASSERT_NE(bundle, nullptr);

    auto* icon = bundle->LoadAsset<Texture2D>("Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 4);
    EXPECT_EQ(icon->GetPixel(3, 1), Color::green());  // row 1 is the upper one, as it was made
    auto* red = bundle->LoadAsset<Material>("Red");
    ASSERT_NE(red, nullptr);
    // The material's reference leads to the same texture object that LoadAsset gave, not to a
    // second decoded copy.
    EXPECT_EQ(red->mainTexture(), icon);
    EXPECT_EQ(red->color(), Color::red());
    EXPECT_EQ(red->renderQueue(), 3100);
    EXPECT_TRUE(red->IsKeywordEnabled("GRAY"));
    auto* atlas = bundle->LoadAsset<SpriteAsset>("Common");
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->sprites.size(), 2u);
    EXPECT_EQ(atlas->sprites[0]->name(), "dot");
    // The sprite "left" states no pivot, so it gets the centre.
    EXPECT_EQ(atlas->sprites[1]->pivot(), Vector2(0.5f, 0.5f));
    auto* font = bundle->LoadAsset<Font>("Micro");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->HasCharacter(U'字'));

    // The two broken files are already in the loaded bundle, yet nothing is logged until they are
    // asked for.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(bundle->LoadAsset("Broken"), nullptr);
    EXPECT_EQ(bundle->LoadAsset("Outside"), nullptr);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("No/Such"), std::string::npos) << errors[0];

    // An image from the bundle on screen, through its sprite.
    auto* image = Make<Image>("Dot", {100, 50}, {40, 40}, Color::white());
    // The sprite "dot" covers just the one green pixel at (3, 1), so green at the probe shows that
    // the sprite's rectangle was respected, with row 1 as the upper row.
    image->set_sprite(atlas->sprites[0].Get());
    DrawFrame();
    EXPECT_EQ(Probe(100, 50), (Rgba{0, 255, 0, 255}));
}

TEST_F(CanvasFixture, BundledShadersAreFoundByNameAndDrawOrAreUnsupported) {
    // The first line is a directive that sets the render queue. Both stages share one source, and
    // VERTEX or FRAGMENT selects the part to compile. The fragment stage writes a constant
    // magenta, which cannot come from the white image drawn with it.
    const char* tint = R"(//-- queue 3100
#ifdef VERTEX
in vec3 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";
    std::vector<VeskPack::SourceFile> files = {
        {"fx/Tint.glsl", ToBytes(tint)},
        {"fx/Tinted.material.json", ToBytes(R"({"shader": "fx/Tint"})")},
        {"fx/Broken.glsl", ToBytes("void main() { not glsl at all; }")},
        {"fx/BadQueue.glsl", ToBytes("//-- queue soon\nvoid main() {}")},
    };
    std::vector<std::string> errors;
    Console::Instance().AddListener(
        Console::Listener::FromLambda([&](const std::string& m, const std::string&, LogKind k) {
            if (k == LogKind::Error) errors.push_back(m);
        }));
    const auto packed = VeskPack::PackBundle("fx.ab", std::move(files));
    Bundle* bundle = Bundle::LoadFromMemory(packed.bytes);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Shader::Find("fx/Tint"), nullptr);  // known once loaded

    auto* shader = bundle->LoadAsset<Shader>("fx/Tint");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Shader::Find("fx/Tint"), shader);
    EXPECT_EQ(shader->renderQueue(), 3100);
    // The material names its shader by the same path under which Shader::Find now knows it.
    auto* material = bundle->LoadAsset<Material>("fx/Tinted");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader(), shader);
    Make<Image>("Tinted", {100, 50}, {40, 40}, Color::white())->set_material(material);
    DrawFrame();
    EXPECT_EQ(Probe(100, 50), (Rgba{255, 0, 255, 255}));
    EXPECT_TRUE(errors.empty());

    // Source that does not compile still gives a Shader object, marked as unsupported, with one
    // error naming it. A bad queue directive is stricter: "soon" is not a number, and the load
    // gives no object at all.
    auto* broken = bundle->LoadAsset<Shader>("fx/Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->isSupported());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("fx/Broken"), std::string::npos) << errors[0];

    EXPECT_EQ(bundle->LoadAsset("fx/BadQueue"), nullptr);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("queue"), std::string::npos) << errors[1];

    bundle->Unload(true);
    // Unloading with true destroys the shader, and its name must go as well, or Find would hand
    // out a dead object.
    EXPECT_EQ(Shader::Find("fx/Tint"), nullptr);
}
