/*
 * Draws small white squares under coloured light maps and reads single pixels back, to check that
 * a renderer's index and scale-offset pick the right part of the right map. It then checks the
 * component that captures these values from a hierarchy and puts them back onto another one,
 * matching renderers by their path of child indices. The light maps and their mode are global
 * settings: Bake must run before a frame is drawn, and the capture test changes the mode after
 * saving to prove that restoring brings it back.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/ScreenFixture.h"
#include "world/map/LightMapRenderInfo.h"

using namespace Tessel;
using Vesk::VeskEngine::Game::LightMapRenderInfo;

namespace {

struct LightMaps : VeskTest::ScreenFixture {
    void SetUp() override { OpenScreen(64, 64); }

    static void MakeCamera() {
        auto* object = SceneObject::Create("Main Camera");
        object->transform()->set_position({0, 0, -10});
        auto* camera = object->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 5;  // 10 units over 64 pixels
        camera->backgroundColor = Color::black();
    }

    /// A white square of side 4 with texture coordinates 0..1 across it.
    static MeshRenderer* Quad(Transform* parent, Vector3 at, const char* shader = "Unlit/Texture") {
        auto* object = SceneObject::Create("Quad");
        if (parent) object->transform()->SetParent(parent, false);
        object->transform()->set_position(at);
        auto* mesh = Object::New<Mesh>();
        mesh->vertices = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
        mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Two triangles that share the diagonal from corner 0 to corner 2.
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        mesh->RecalculateBounds();
        object->AddComponent<MeshFilter>()->set_mesh(mesh);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->set_sharedMaterial(Object::New<Material>(Shader::Find(shader)));
        return renderer;
    }

    /// Two light maps: red | green, and blue.
    static void Bake() {
        auto* halves = Object::New<Texture2D>(2, 1);
        halves->SetPixel(0, 0, Color::red());
        halves->SetPixel(1, 0, Color::green());
        // Point filtering keeps the two texels apart. With smoothing, red and green would blend
        // around the middle of the map and the probes would not read pure colours.
        halves->set_filterMode(FilterMode::Point);
        halves->Apply();
        auto* blue = Object::New<Texture2D>(1, 1);
        blue->SetPixel(0, 0, Color::blue());
        blue->Apply();
        // The position in this list is what lightmapIndex refers to: 0 is the red and green map, 1
        // the blue one.
        LightmapSettings::SetLightmaps({halves, blue});
    }
};

}  // namespace

TEST_F(LightMaps, TheLightMapAtARenderersPlaceTintsWhatItDraws) {
    MakeCamera();
    Bake();
    MeshRenderer* left = Quad(nullptr, {-2.5f, 0, 0});
    MeshRenderer* right = Quad(nullptr, {2.5f, 0, 0}, "Unlit/Color");
    MeshRenderer* plain = Quad(nullptr, {0, 3.5f, 0});
    // Shrinks the side from 4 to 1, so the square covers y from 3 to 4 and stays clear of the
    // other two, which end at y = 2.
    plain->transform()->set_localScale({0.25f, 0.25f, 1});
    left->lightmapIndex = 0;
    // The four values are scale x, scale y, offset x and offset y. Across the square u runs from 0
    // to 1, so 0.5 * u + 0 stays in the red texel, while the right square's 0.5 * u + 0.5 stays in
    // the green one.
    left->lightmapScaleOffset = {0.5f, 1, 0, 0};  // the red half only
    right->lightmapIndex = 0;
    right->lightmapScaleOffset = {0.5f, 1, 0.5f, 0};  // the green half only
    DrawFrame();
    // One unit is 6.4 pixels and the world origin is at pixel 32: x = -2.5 gives 32 - 16 = 16, x =
    // 2.5 gives 48, and y = 3.5 gives about 54.
    EXPECT_EQ(Probe(16, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Probe(48, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Probe(32, 54), (Rgba{255, 255, 255, 255}));  // drawn after the light-mapped ones, untouched

    right->lightmapIndex = 1;
    left->lightmapIndex = 7;  // no such light map: drawn without
    DrawFrame();
    EXPECT_EQ(Probe(16, 32), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(Probe(48, 32), (Rgba{0, 0, 255, 255}));
}

TEST_F(LightMaps, ACaptureIsRestoredOntoARebuiltHierarchyByPath) {
    MakeCamera();
    Bake();
    // Builds the same tree each time, with or without the baked values. Both squares are named
    // "Quad", so only their child indices tell them apart.
    auto build = [](bool baked) {
        auto* root = SceneObject::Create("Town");
        auto* group = SceneObject::Create("Houses");
        group->transform()->SetParent(root->transform(), false);
        MeshRenderer* unlit = Quad(group->transform(), {-2.5f, 0, 0});  // /0/0
        MeshRenderer* lit = Quad(group->transform(), {2.5f, 0, 0});     // /0/1
        if (baked) {
            lit->lightmapIndex = 0;
            lit->lightmapScaleOffset = {0.5f, 1, 0.5f, 0};
        }
        (void)unlit;
        return root;
    };
    SceneObject* baked = build(true);
    auto* info = baked->AddComponent<LightMapRenderInfo>();
    // Set before SaveData so that the mode becomes part of the capture; it is switched to another
    // one before the restore, or the later check would prove nothing.
    LightmapSettings::set_lightmapsMode(LightmapsMode::CombinedDirectional);
    EXPECT_TRUE(info->SaveData(baked));
    EXPECT_EQ(info->length, 1);  // the renderer at -1 is not recorded
    EXPECT_EQ(info->_relativePath, (std::vector<std::string>{"/0/1"}));
    EXPECT_EQ(LightMapRenderInfo::GetFullPath(baked->transform()->GetChild(0)->GetChild(1)), "/0/1");

    // The capture travels with a copy; the copy of another tree has lost the baked values.
    SceneObject* copy = SceneObject::Instantiate(baked);
    // Removed at once, so the restore can draw on nothing but the data held by the copy.
    Object::DestroyImmediate(baked);
    SceneObject* rebuilt = build(false);
    LightmapSettings::set_lightmapsMode(LightmapsMode::NonDirectional);
    copy->GetComponent<LightMapRenderInfo>()->RestoreSettings(rebuilt->transform());
    // The copy has its own light-mapped square at the same place. Left alive, it could turn the
    // probe green even if the restore had done nothing.
    Object::DestroyImmediate(copy);
    EXPECT_EQ(LightmapSettings::lightmapsMode(), LightmapsMode::CombinedDirectional);
    DrawFrame();
    EXPECT_EQ(Probe(48, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Probe(16, 32), (Rgba{255, 255, 255, 255}));
}

TEST_F(LightMaps, CapturesWithoutDataOnlyWarnAndMarksNeedTheirTable) {
    auto* root = SceneObject::Create("Empty");
    auto* child = SceneObject::Create("Child");
    child->transform()->SetParent(root->transform(), false);
    auto* info = root->AddComponent<LightMapRenderInfo>();
    info->RestoreSettings(root->transform());  // nothing captured: a warning only
    EXPECT_TRUE(info->info().empty());
    EXPECT_FALSE(info->SaveData(root));  // no light-mapped renderer, but captured
    EXPECT_TRUE(info->_hasData);

    // Duplicate paths in stored data keep the first.
    info->length = 2;
    // The three lists run in parallel: entry i of each describes one renderer, and length gives
    // their count. Here both entries claim "/0", with ids 0 and 1, and Init keeps id 0.
    info->id = {0, 1};
    info->_relativePath = {"/0", "/0"};
    info->scale_offset = {{1, 1, 0, 0}, {2, 2, 0, 0}};
    info->Init();
    ASSERT_EQ(info->info().size(), 1u);
    EXPECT_EQ(info->info().at("/0").id, 0);

    EXPECT_FALSE(info->DFS(root->transform(), true));  // no table yet
    // Must come before the DFS calls that follow. It succeeds although the tree has no renderer
    // yet; the square is added afterwards.
    EXPECT_TRUE(info->SaveData_2(root));
    Quad(child->transform(), {});
    auto* leaf = child->transform()->GetChild(0);
    EXPECT_TRUE(info->DFS(leaf, true));
    EXPECT_TRUE(info->DFS(child->transform(), true));  // its first marked child
    EXPECT_TRUE(info->DFS(root->transform(), true));
    EXPECT_TRUE(info->DFS(child->transform()));
    // This object was never passed to DFS with true, so asking about it answers false.
    auto* other = SceneObject::Create("Unmarked");
    EXPECT_FALSE(info->DFS(other->transform()));
}
