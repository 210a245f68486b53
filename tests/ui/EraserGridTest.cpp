/*
 * Draws widgets into a frame and probes screen pixels to check the fog eraser and the tile grid.
 * The eraser tests change the mask through UIEraserTexture, draw, and look for the blue map where
 * fog was removed; they also read the mask's pixels directly. The grid test lays out cells from a
 * flat list of numbers and compares them with the sheet's colours. The last test drives the same
 * widgets, and a model slot, from Lua.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "engine/render/Material.h"
#include "engine/script/ScriptMachine.h"
#include "ui/shaders/UiShaders.h"
#include "ui/widget/GridImage.h"
#include "ui/widget/UIEraserTexture.h"

using namespace Tessel;
using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;

namespace {

const Rgba kFog{255, 255, 255, 255}, kMap{0, 0, 255, 255};

/// A white fog of 64 x 64 pixels over a blue map, centred on the screen: mask pixel (x, y) is
/// the screen pixel (68 + x, 18 + y).
struct Eraser : WidgetTest {
    // The map is made before the fog and so lies beneath it. The eraser component sits on the
    // fog's own object, whose material uses the mask shader to cut the erased pixels out.
    void SetUp() override {
        WidgetTest::SetUp();
        Make<Image>("Map", {100, 50}, {200, 100}, Color(0, 0, 1, 1));
        auto* fog = Make<Image>("Fog", {100, 50}, {64, 64}, Color::white());
        fog->set_material(Object::New<Material>(FindUiShader(EraserMaskShader)));
        eraser = fog->sceneObject()->AddComponent<UIEraserTexture>();
    }
    static Rgba At(int x, int y) { return Probe(68 + x, 18 + y); }
    // Counts the mask pixels with no red. The mask starts out with red in every pixel and erasing
    // sets it to 0, so after a Reset the count is 0.
    int Erased() const {
        int n = 0;
        for (const Color& c : eraser->GetTexturePixels()) n += c.r == 0;
        return n;
    }
    UIEraserTexture* eraser = nullptr;
};

using GridTiles = WidgetTest;

}  // namespace

TEST_F(Eraser, AnErasedOctagonShowsTheMapThrough) {
    eraser->Reset(50, 50, 1);
    EXPECT_TRUE(eraser->UseSmallSize());
    DrawFrame();
    EXPECT_EQ(At(32, 32), kFog);

    eraser->Erase(0.5f, 0.5f, 100, 100, 16, 16);  // box 24..39 each way, corners cut 4 deep
    // Taken before the drawing and the second Erase, so the later comparison shows that erasing
    // the same area again uploads nothing.
    const int uploads = eraser->uploads();
    DrawFrame();
    SavePicture("eraser-octagon");
    EXPECT_EQ(At(32, 32), kMap);
    // With the centre at 0.5 * 64 = 32 and half of 16 on each side, the box starts at 24. This
    // pixel is 0 from the left edge and 4 from the nearer horizontal one; the sum of 4 is just
    // enough to be erased. At (24, 24) the sum is 0, so the fog stays.
    EXPECT_EQ(At(24, 28), kMap);  // on the cut's line
    EXPECT_EQ(At(24, 24), kFog);  // the cut corner
    EXPECT_EQ(At(40, 32), kFog);  // the box ends before 40
    EXPECT_EQ(At(32, 20), kFog);
    const int erased = Erased();
    eraser->Erase(0.5f, 0.5f, 100, 100, 16, 16);  // again: nothing changes, nothing uploaded
    EXPECT_EQ(eraser->uploads(), uploads);
    EXPECT_EQ(Erased(), erased);

    eraser->Reset(10, 10, 1);
    // The width grows to 16 * 200 / 100 = 32, giving 16..47 across, while the height stays 24..39.
    // So x = 18 is now erased and y = 20 still isn't.
    eraser->Erase(0.5f, 0.5f, 100, 200, 16, 16);  // a map twice as tall: twice as wide in the mask
    DrawFrame();
    EXPECT_EQ(At(18, 32), kMap);
    EXPECT_EQ(At(32, 20), kFog);

    eraser->Reset(10, 10, 1);
    // Centred on pixel 0, the box would run from -8 to 7. The part inside the mask is erased, so 3
    // is clear and 9 is not.
    eraser->Erase(0, 0, 100, 100, 16, 16);  // clipped to the corner
    DrawFrame();
    EXPECT_EQ(At(3, 3), kMap);
    EXPECT_EQ(At(9, 3), kFog);
}

TEST_F(Eraser, TheMaskFollowsTheMapSizeAndItsPixelsComeBack) {
    // One side above 50 is enough for the 128-pixel mask; 50 by 50 still gets the 64-pixel one.
    eraser->Reset(51, 10, 1);
    EXPECT_FALSE(eraser->UseSmallSize());
    EXPECT_EQ(eraser->mask()->width(), 128);
    eraser->Reset(50, 50, 1);
    EXPECT_EQ(eraser->mask()->width(), 64);
    EXPECT_EQ(eraser->mask()->format(), TextureFormat::RGB565);
    EXPECT_EQ(eraser->mask()->filterMode(), FilterMode::Point);

    eraser->Erase(0.5f, 0.5f, 100, 100, 16, 16);
    // Saved before the Reset that wipes the mask, then put back below to show that erased areas
    // can be restored from a plain list of colours.
    const std::vector<Color> saved = eraser->GetTexturePixels();
    eraser->Reset(50, 50, 1);
    EXPECT_EQ(Erased(), 0);
    eraser->SetTexturePixels(std::vector<Color>(10, Color::white()), 50, 50);  // not 64 x 64: refused
    EXPECT_EQ(Erased(), 0);
    eraser->SetTexturePixels(saved, 50, 50);
    DrawFrame();
    EXPECT_EQ(At(32, 32), kMap);
    eraser->DestroyTexture();
    EXPECT_EQ(eraser->mask(), nullptr);
    eraser->Erase(0.5f, 0.5f, 100, 100, 16, 16);  // no mask: nothing
}

TEST_F(GridTiles, AGridDrawsItsCellsFromTheTileSheet) {
    // Tile (row r, column c) of a 2 x 2 sheet is its pixel (c - 1, r - 1).
    auto* sheet = Object::New<Texture2D>(2, 2);
    // Point filtering keeps each tile to the exact colour of its one pixel, with no blending from
    // its neighbours, so the probes can compare for equality.
    sheet->set_filterMode(FilterMode::Point);
    sheet->SetPixel(0, 0, Color(1, 0, 0, 1));
    sheet->SetPixel(1, 0, Color(0, 1, 0, 1));
    sheet->SetPixel(0, 1, Color(0, 0, 1, 1));
    sheet->SetPixel(1, 1, Color(1, 1, 0, 1));
    sheet->Apply();
    auto* grid = Make<GridImage>("Grid", {100, 50}, {80, 80}, Color::white());
    auto* material = Object::New<Material>(FindUiShader(GridTilesShader));
    material->SetTexture("_TileTex", sheet);
    grid->set_material(material);
    // Five numbers make a cell: column, row, tile row, tile column and alpha. The first, 0 0 1 1
    // 1, puts tile (1, 1), the red pixel, at the grid's origin; the third, 0 1 2 1 1, puts the
    // blue one in the row after it. The 80-pixel grid covers 60..140 by 10..90, so its four
    // 40-pixel cells have their centres at x 80 and 120, y 30 and 70.
    grid->UpdateMesh({0, 0, 1, 1, 1, 1, 0, 1, 2, 0, 0, 1, 2, 1, 1, 2, 1, 2, 2, 1}, 2, 2, 2, 2, 0.01f);
    ASSERT_EQ(grid->cells().size(), 4u);
    DrawFrame();
    SavePicture("grid");
    const Rgba background = Probe(10, 50);
    EXPECT_EQ(Probe(80, 30), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Probe(120, 30), background);  // alpha 0
    EXPECT_EQ(Probe(80, 70), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(Probe(120, 70), background);  // column 2 of a 2-wide grid is skipped
    // The sheet reaches the shader through the material's _TileTex; the widget's own texture stays
    // plain white.
    EXPECT_EQ(grid->mainTexture(), Texture2D::whiteTexture());

    // Taken after the first drawing, to show that neither of the two bad lists below causes a
    // rebuild.
    const std::uint64_t built = Graphic::rebuildCount();
    // 12 is no multiple of 5, so the list is ignored and the four earlier cells stay.
    grid->UpdateMesh(std::vector<std::int32_t>(12, 1), 2, 2, 2, 2, 0);  // no whole number of cells
    EXPECT_EQ(grid->cells().size(), 4u);
    grid->UpdateMesh({0, 0, 1, 1, 1, 1, 0, 1, 2, 1}, 1, 3, 2, 2, 0);  // 2 cells for 1 x 3: kept, not drawn
    EXPECT_EQ(grid->cells().size(), 2u);
    DrawFrame();
    // The second list replaced the stored cells but not the mesh, so the picture drawn before is
    // still on screen.
    EXPECT_EQ(Graphic::rebuildCount(), built);
    EXPECT_EQ(Probe(80, 30), (Rgba{255, 0, 0, 255}));
}

TEST_F(Eraser, ScriptsDriveTheFogTheGridAndAModelSlot) {
    // The script finds these two by name, as it does the fog from the fixture. Its 60 by 60 Reset
    // is above the limit of 50, hence the 128 * 128 pixels it expects. The erased count must stay
    // below 256, a full 16 by 16 box, because the corners are cut.
    Make<GridImage>("Grid", {30, 50}, {40, 40}, Color::white());
    Make<RawImage>("Shown", {170, 50}, {40, 40}, Color::white());
    ScriptMachine lua;
    lua.Run(R"(
        local UI = Vesk.VeskEngine.UI
        local fog = Tessel.SceneObject.Find("Fog"):GetComponent("Vesk.VeskEngine.UI.UIEraserTexture")
        fog:Reset(60, 60, 1)
        assert(not fog.UseSmallSize)
        fog.Rate = 1
        fog:Erase(0.5, 0.5, 100, 100, 16, 16)
        local pixels = fog:GetTexturePixels()
        assert(#pixels == 128 * 128)
        local erased = 0
        for _, c in ipairs(pixels) do if c.r == 0 then erased = erased + 1 end end
        assert(erased > 0 and erased < 256, erased)

        local grid = Tessel.SceneObject.Find("Grid"):GetComponent("Vesk.VeskEngine.UI.GridImage")
        grid:UpdateMesh({0, 0, 1, 1, 1}, 1, 1, 1, 1, 0)
        assert(grid.mainTexture ~= nil)

        local slot = UI.UIModel(2, nil, 5, 6, 32, 32, Tessel.RenderTextureFormat.RGB565)
        assert(slot.Mode == 5 and slot.ratioMode == 6)
        assert(slot:GetUIModelRoot().name == "model2")
        slot:SetRawImage(Tessel.SceneObject.Find("Shown"):GetComponent("Tessel.RawImage"))
        slot:SetBgColor(1, 0, 0)
        assert(slot:GetCamera().backgroundColor.a == 1)
        slot:HideModel()
        assert(not slot:IsActive())
        slot:Destroy()
    )",
            "=test");
}
