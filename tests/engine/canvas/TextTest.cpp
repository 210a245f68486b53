/*
 * Checks text from the generator, which turns a string and settings into characters, lines and
 * vertices, up to the components that draw it on a canvas. The first tests call TextGenerator
 * directly and compare its counts and positions. The later ones create Text or MeshText elements
 * through the fixture, run a frame and look at measured sizes or pixels. Glyph shapes depend on
 * the font, so many checks use ranges or compare two texts with each other instead of naming exact
 * sizes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/canvas/CanvasFixture.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/MeshText.h"
#include "engine/canvas/Text.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;
using namespace VeskTest;

namespace {

// Builds settings around the default font. Extents of 0 are used where only the unwrapped width is
// asked for. With this pivot x runs from 0 to the width, so an edge can be compared with the
// extent directly.
TextGenerationSettings Settings(Vector2 extents, std::int32_t size = 20) {
    TextGenerationSettings s;
    s.font = Font::Default();
    s.fontSize = size;
    s.generationExtents = extents;
    s.pivot = {0, 1};  // the origin at the top left
    return s;
}

/// Whether any pixel of a box differs from black.
bool Inked(int x0, int y0, int x1, int y1) {
    RenderTexture::set_active(nullptr);
    auto* t = Object::New<Texture2D>(x1 - x0, y1 - y0);
    t->ReadPixels(
        Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)),
        0, 0);
    const auto p = t->rawData();
    bool any = false;
    for (std::size_t i = 0; i < p.size() && !any; i += 4) any = p[i] > 60 || p[i + 1] > 60 || p[i + 2] > 60;
    Object::DestroyImmediate(t);
    return any;
}

}  // namespace

TEST_F(CanvasFixture, FourVerticesForEveryCharacterMarkupIncluded) {
    TextGenerator g;
    const std::string text = "a<color=\"#FF0000\">红</color>b";
    ASSERT_TRUE(g.Populate(text, Settings({300, 100})));
    // The opening tag has 17 characters and the closing one 8. With "a" at index 0, the red
    // character lands at index 18 and "b" at index 27, the indices used below.
    EXPECT_EQ(g.characterCount(), 28);  // 25 of markup, 3 shown; the Chinese one counts once
    EXPECT_EQ(g.vertexCount(), 28 * 4);
    const auto& v = g.verts();
    // The red character is the 19th; its corners run top left, top right, bottom right, bottom left.
    const std::size_t red = 18 * 4;
    EXPECT_EQ(v[red].color, Color::red());
    EXPECT_LT(v[red].position.x, v[red + 1].position.x);
    EXPECT_GT(v[red].position.y, v[red + 3].position.y);
    EXPECT_EQ(v[red + 1].position.y, v[red].position.y);
    EXPECT_EQ(v[red + 2].position.x, v[red + 1].position.x);
    EXPECT_EQ(v[0].color, Color::white());
    EXPECT_EQ(v[27 * 4].color, Color::white());  // closed again
    // Markup takes no room: "b" starts where the red character ends.
    EXPECT_NEAR(g.characters()[27].cursorPos.x, g.characters()[18].cursorPos.x + g.characters()[18].charWidth, 1e-3);
    // Index 1 is the "<" of the opening tag: it keeps its place in the list, with no width.
    EXPECT_EQ(g.characters()[1].charWidth, 0.0f);
}

TEST_F(CanvasFixture, WrapsAlignsAndMeasures) {
    TextGenerator g;
    const float oneLine = g.GetPreferredWidth("hello world", Settings({0, 0}));
    EXPECT_GT(oneLine, 60.0f);
    // One less than the whole line needs, which forces a break whatever the font's widths are. The
    // second line starts with the "w" at index 6, after the five letters and the space.
    auto s = Settings({oneLine - 1, 200});
    ASSERT_TRUE(g.Populate("hello world", s));
    ASSERT_EQ(g.lineCount(), 2);
    EXPECT_EQ(g.lines()[1].startCharIdx, 6);  // broken at the space
    EXPECT_NEAR(g.GetPreferredHeight("hello world", s), g.lines()[0].height * 2, 1e-3);

    // At size 20 two characters take about 40 of the 45 units and a third would not fit, hence two
    // lines of two.
    ASSERT_TRUE(g.Populate("中文字符", Settings({45, 200})));  // Chinese breaks between any two characters
    EXPECT_EQ(g.lineCount(), 2);
    EXPECT_EQ(g.lines()[1].startCharIdx, 2);

    s = Settings({200, 100});
    s.textAnchor = TextAnchor::UpperRight;
    ASSERT_TRUE(g.Populate("x", s));
    // The left edge is 0 and the extent 200, so a right-aligned character has to end at 200.
    EXPECT_NEAR(g.characters()[0].cursorPos.x + g.characters()[0].charWidth, 200, 1e-3);

    // Invalid UTF-8 shows the replacement character: one per bad byte.
    EXPECT_EQ(DecodeUtf8("a\xFF\xE4\xB8"), (std::u32string{U'a', U'\uFFFD', U'\uFFFD', U'\uFFFD'}));
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{U'\uFFFD', U'\uFFFD'}));  // overlong
    ASSERT_TRUE(g.Populate("\xFF", Settings({100, 100})));
    // The replacement character has a width of its own, so bad input leaves a visible mark in the
    // text.
    EXPECT_GT(g.characters()[0].charWidth, 0.0f);
}

TEST_F(CanvasFixture, TextsDrawOnScreenAndShareOneDrawWithTheirNeighbours) {
    auto makeText = [&](const std::string& name, Vector2 at, const std::string& content, Color c) {
        auto* t = Make<Text>(name, at, {180, 40}, c);
        t->set_fontSize(30);
        t->set_text(content);
        t->set_alignment(TextAnchor::MiddleCenter);
        return t;
    };
    makeText("Hello", {100, 70}, "你好 Vesk", Color::white());
    auto* second = makeText("Tagged", {100, 25}, "<color=#00FF00>绿</color>", Color::white());
    DrawFrame();
    // The texts differ in content and colour, yet neither splits the draw, as colour is held per
    // vertex.
    EXPECT_EQ(canvas->lastBatchCount(), 1);
    // The boxes are 40 high around y 70 and y 25, so they cover 50 to 90 and 5 to 45. The rows
    // from 90 up belong to neither.
    EXPECT_TRUE(Inked(40, 55, 160, 85));
    EXPECT_FALSE(Inked(0, 90, 200, 100));  // above both texts
    EXPECT_FALSE(Inked(0, 0, 60, 45));     // the green character is alone in the middle
    // One character at size 30 is about 30 wide. If the tags were measured too, the width would go
    // well past 40.
    EXPECT_GT(second->preferredWidth(), 20.0f);
    EXPECT_LT(second->preferredWidth(), 40.0f);

    // A look at the picture, for whoever runs this by hand.
    if (const char* out = std::getenv("VESK_TEST_PICTURE")) {
        RenderPipeline::Instance().CaptureScreenshot(out);
        DrawFrame();
    }
}

TEST_F(CanvasFixture, ScriptsWriteText) {
    ScriptMachine lua;
    // Repeats from Lua what the tests above do in C++: the generator gets the label's own settings
    // and text, and must again give four vertices for each character, markup included, on a single
    // line.
    lua.Run(R"(
        local o = Tessel.SceneObject("Label")
        local rt = o:AddComponent("Tessel.RectTransform")
        rt:SetParent(Tessel.SceneObject.Find("Canvas").transform, false)
        rt.sizeDelta = Tessel.Vector2(300, 50)
        local t = o:AddComponent("Tessel.Text")
        t.text = "<color=red>警告</color> ok"
        t.fontSize = 24
        t.alignment = Tessel.TextAnchor.MiddleLeft
        assert(t.preferredWidth > 40)
        local g = Tessel.TextGenerator()
        local s = t:GetGenerationSettings(Tessel.Vector2(300, 50))
        assert(g:Populate(t.text, s))
        assert(g.vertexCount == 4 * g.characterCount and g.lineCount == 1)
        assert(Tessel.Font.Default:HasCharacter("警"))
    )",
            "=test");
}

TEST_F(CanvasFixture, MeshTextsShowSpritesForTheirTags) {
    auto* texture = Object::New<Texture2D>(2, 1);
    texture->SetPixel(0, 0, Color::red());
    texture->SetPixel(1, 0, Color::green());
    texture->set_filterMode(FilterMode::Point);
    auto* asset = Object::New<SpriteAsset>();
    // Tags count sprites from 0, so sprite 0 is the red pixel, sprite 1 the green one, and 7 is
    // past the end of the list.
    asset->sprites = {Sprite::Create(texture, Rect(0, 0, 1, 1), {0.5f, 0.5f}),
                      Sprite::Create(texture, Rect(1, 0, 1, 1), {0.5f, 0.5f})};
    auto* text = Make<MeshText>("Line", {100, 50}, {200, 60}, Color::white());
    text->set_spriteAsset(asset);
    text->set_fontSize(40);
    text->set_alignment(TextAnchor::MiddleLeft);
    text->set_text("<sprite=1><sprite=7>");  // a sprite the asset lacks shows nothing
    DrawFrame();
    const auto& g = text->cachedTextGenerator();
    ASSERT_EQ(g.sprites().size(), 2u);
    // Each tag is ten characters long and, like other markup, keeps four vertices for each of
    // them.
    EXPECT_EQ(g.vertexCount(), 20 * 4);
    const Rect box = g.sprites()[0].box;  // in the text's space; its pivot is at (100, 50)
    EXPECT_EQ(box.width, 40.0f);
    // The element is not scaled, so adding its pivot turns the text's space into pixels: a box
    // centred at x -80 would be probed at pixel 20.
    EXPECT_EQ(Probe(static_cast<int>(100 + box.center().x), static_cast<int>(50 + box.center().y)),
              (Rgba{0, 255, 0, 255}));
    const Rect missing = g.sprites()[1].box;
    // The missing sprite still gets a box right after the first one, so what follows keeps its
    // place although nothing is drawn there.
    EXPECT_EQ(missing.x, box.xMax());
    EXPECT_EQ(Probe(static_cast<int>(100 + missing.center().x), static_cast<int>(50 + missing.center().y)),
              (Rgba{0, 0, 0, 255}));

    // A copy keeps its sprites, drawn by its own one layer.
    SceneObject* copy = SceneObject::Instantiate(text->sceneObject(), canvas->transform());
    // The original lies at the same spot, so it is switched off to make sure the green pixel below
    // comes from the copy.
    text->sceneObject()->SetActive(false);
    auto* copied = copy->GetComponent<MeshText>();
    EXPECT_EQ(copied->spriteAsset(), asset);
    const auto layers = copy->GetComponentsInChildren<InlineSprites>();
    // The layer is a component among the object's children and is copied with them. The copy has
    // to take that one over as its own instead of adding a second; the count is checked again
    // after drawing, in case a frame adds one.
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->owner(), copied);
    DrawFrame();
    EXPECT_EQ(Probe(static_cast<int>(100 + box.center().x), static_cast<int>(50 + box.center().y)),
              (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(copy->GetComponentsInChildren<InlineSprites>().size(), 1u);
}

TEST_F(CanvasFixture, TextsLayOutInPixelsAndMeasureInTheirUnits) {
    auto* t = Make<Text>("Label", {100, 50}, {150, 30}, Color::white());
    t->set_text("hello world");
    t->set_horizontalOverflow(HorizontalWrapMode::Overflow);
    DrawFrame();
    EXPECT_EQ(t->pixelsPerUnit(), 1.0f);
    const float plainWidth = t->preferredWidth();
    const float plainInk = t->cachedTextGenerator().rectExtents().width;

    canvas->set_scaleFactor(2);  // twice the pixels to each unit: laid out at twice the size
    DrawFrame();
    EXPECT_EQ(t->pixelsPerUnit(), 2.0f);
    // Glyph measures at twice the size need not be exactly double, so the width in units may
    // differ by up to 5 percent.
    EXPECT_NEAR(t->preferredWidth(), plainWidth, plainWidth * 0.05f) << "measured in units";
    const auto settings = t->GetGenerationSettings(t->rectTransform()->rect().size());
    // The generator measures in pixels and the component in units, so at two pixels to the unit
    // the first result is twice the second.
    EXPECT_NEAR(TextGenerator().GetPreferredWidth(t->text(), settings), 2 * t->preferredWidth(), 1e-3f);
    EXPECT_NEAR(t->cachedTextGenerator().rectExtents().width, 2 * plainInk, plainInk * 0.1f) << "laid out in pixels";

    // Best fit: the largest size from the range whose lines fit the rectangle's height.
    canvas->set_scaleFactor(1);
    t->set_horizontalOverflow(HorizontalWrapMode::Wrap);
    ScriptMachine lua;
    lua.Globals().Set("label", t);
    lua.Run("label.bestFit = true; label.bestFitMinSize = 8; label.bestFitMaxSize = 60", "=test");
    const auto sizeFor = [&](Vector2 box) { return t->GetGenerationSettings(box).fontSize; };
    // Measures the text at a forced size, which lets the loop check the size that best fit chose
    // against the next larger one.
    const auto heightAt = [&](std::int32_t size, Vector2 box) {
        auto s = t->GetGenerationSettings(box);
        s.fontSize = size;
        return TextGenerator().GetPreferredHeight(t->text(), s);
    };
    for (const Vector2 box : {Vector2(150, 30), Vector2(60, 80), Vector2(400, 200)}) {
        const std::int32_t size = sizeFor(box);
        EXPECT_LE(heightAt(size, box), box.y) << box.x << "x" << box.y;
        // At 60, the top of the range, a larger size may still fit, so only smaller results have
        // to fail at one size more.
        if (size < 60) {
            EXPECT_GT(heightAt(size + 1, box), box.y) << box.x << "x" << box.y;
        }
    }
    EXPECT_EQ(sizeFor({150, 2}), 8) << "nothing fits: the smallest";
    t->set_bestFit(false);
    // No size was ever set on this label, so 14 is its default. Best fit leaves that value alone
    // and only replaces it in the settings.
    EXPECT_EQ(sizeFor({150, 30}), 14);
}

TEST_F(CanvasFixture, BoldTextDrawsThickerStrokes) {
    // Coverage summed over a box: how much ink the strokes leave.
    const auto ink = [](int x0, int y0, int x1, int y1) {
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(x1 - x0, y1 - y0);
        t->ReadPixels(Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                           static_cast<float>(y1 - y0)),
                      0, 0);
        // The texts are white on black, so the red channel alone stands for the coverage.
        long sum = 0;
        const auto p = t->rawData();
        for (std::size_t i = 0; i < p.size(); i += 4) sum += p[i];
        Object::DestroyImmediate(t);
        return sum;
    };
    const auto make = [&](Vector2 at, const std::string& content, FontStyle style) {
        auto* t = Make<Text>("T", at, {200, 30}, Color::white());
        t->set_fontSize(24);
        t->set_fontStyle(style);
        t->set_text(content);
        t->set_alignment(TextAnchor::MiddleLeft);
        return t;
    };
    auto* plain = make({100, 80}, "IIII", FontStyle::Normal);
    auto* tagged = make({100, 50}, "<b>IIII</b>", FontStyle::Normal);
    auto* styled = make({100, 20}, "IIII", FontStyle::Bold);
    DrawFrame();
    // Each text is 30 high, around y 80, 50 and 20. The bands of 28 rows stay inside those
    // rectangles, so no band takes in ink of its neighbour.
    const long thin = ink(0, 66, 200, 94);
    // Without this check an empty picture could not be told from a thin one, and the bounds below
    // would be measured against 0.
    EXPECT_GT(thin, 0);
    // At least 30 percent more ink than the plain text: a plain sum of 1000 would require more
    // than 1300.
    EXPECT_GT(ink(0, 36, 200, 64), thin * 13 / 10);
    EXPECT_GT(ink(0, 6, 200, 34), thin * 13 / 10);
    EXPECT_GT(tagged->preferredWidth(), plain->preferredWidth());
    // The tag and the style have to give the same bold glyphs, so the markup itself adds no width.
    EXPECT_FLOAT_EQ(tagged->preferredWidth(), styled->preferredWidth());
    if (const char* out = std::getenv("VESK_TEST_PICTURE")) {
        RenderPipeline::Instance().CaptureScreenshot(out);
        DrawFrame();
    }
}
