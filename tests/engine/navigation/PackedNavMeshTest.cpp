/*
 * Packs a two-part ground and its navmesh description into a bundle in memory, loads the bundle
 * back and asks the navmesh which area lies at given points. Area names tie the steps together: a
 * hit's mask is 1 shifted by the name's place in the list. The same ground is then packed with
 * faulty descriptions, each of which must fail with an error that names the description file.
 */
#include <gtest/gtest.h>

#include "engine/assets/Bundle.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "pack/BundleWriter.h"
#include "support/GroundModel.h"

using namespace Tessel;

TEST(PackedNavMesh, ThePackerBakesAModelsGroundWithNamedAreas) {
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterNavigationTypes(TypeRegistry::Instance());
    const std::vector<std::string> areas{"Walkable", "Not Walkable", "Jump", "Safe"};
    // The JSON below repeats this list in the same order, so "Safe", at index 3, comes back as the
    // mask 1 << 3.
    NavMesh::SetAreaNames(areas);
    const std::string ground =
        VeskTest::GroundModel::Text({{"Field", 0, 0, 10, 10, 0}, {"SafeZone", 10, 0, 14, 10, 0}});
    const auto packed = VeskPack::PackBundle(
        "town.ab",
        {{"maps/TownGround.gltf", ToBytes(ground)}, {"maps/Town.navmesh.json", ToBytes(R"({"model": "TownGround.gltf",
                        "areas": ["Walkable", "Not Walkable", "Jump", "Safe"], "nodeAreas": {"SafeZone": "Safe"},
                        "settings": {"cellSize": 0.25, "tileSize": 64}})")}});
    EXPECT_NE(std::find(packed.assets.begin(), packed.assets.end(), "maps/TownGround"), packed.assets.end());
    Bundle* bundle = Bundle::LoadFromMemory(packed.bytes);
    ASSERT_NE(bundle, nullptr);
    auto* data = bundle->LoadAsset<NavMeshData>("Town");
    ASSERT_NE(data, nullptr);
    // Both rectangles count: Field runs 10 along x and SafeZone carries on to 14, while the height
    // stays 0.
    EXPECT_EQ(data->sourceBoundsSize(), Vector3(14, 0, 10));
    EXPECT_EQ(data->sourceBoundsCenter(), Vector3(-7, 0, 5));  // glTF's +x is our -x
    const NavMeshDataInstance added = NavMesh::AddNavMeshData(data);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({-5, 0, 5}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 0);
    ASSERT_TRUE(NavMesh::SamplePosition({-12, 0, 5}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 3);  // the safe zone
    // The ground now covers x from -14 to 0, so x = 5 is 5 units off it, ten times the search
    // distance of 0.5.
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 0.5f, NavMesh::AllAreas));
    added.Remove();

    const struct {
        const char* source;
        const char* reason;
    } bad[] = {
        {R"({"model": "Missing.gltf"})", "lacks"},
        {R"({"model": "TownGround.gltf", "nodeAreas": {"SafeZone": "Lava"}})", "area it does not name"},
        {R"({"model": "TownGround.gltf", "settings": {"speed": 1}})", "no setting speed"},
        {R"({"model": "TownGround.gltf", "settings": {"tileSize": 4}})", "cannot be baked"},
        {R"([1])", "JSON object"},
    };
    for (const auto& c : bad) {
        try {
            // The model is the one that packed without error above, so a refusal here comes from
            // the description.
            VeskPack::PackBundle(
                "town.ab", {{"maps/TownGround.gltf", ToBytes(ground)}, {"maps/Town.navmesh.json", ToBytes(c.source)}});
            ADD_FAILURE() << c.source << " was baked";
        } catch (const VeskPack::SourceError& e) {
            EXPECT_EQ(e.file(), "maps/Town.navmesh.json");
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
        }
    }
}
