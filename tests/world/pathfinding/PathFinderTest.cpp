/*
 * Runs the PathFinder singleton against a map baked for real, from C++ and from scripts. Load()
 * gives the finder the baked mesh, which answers walking, reaching and path questions, and puts a
 * collider of the same triangles into the scene, which answers rays; both must stand at the same
 * height. Links are added after the data and disappear when it is cleared. The map has two islands
 * with a gap between them, so most tests ask about three places: the first island with its wall
 * and ramp, the gap, and the second island that only a link can reach.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <tuple>

#include "base/LayerType.h"
#include "base/RegisterBaseTypes.h"
#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/foundation/Error.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBaker.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshLink.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "platform/RegisterPlatformTypes.h"
#include "support/IslandMap.h"
#include "world/RegisterWorldTypes.h"
#include "world/pathfinding/PathFinder.h"

using namespace MMO::Game::PathFinder;
using namespace Tessel;

namespace {

constexpr std::uint8_t Walkable = 0, Safe = 3;

/// The shared map, baked for real; the tests add colliders of the same triangles on the walkable
/// layer.
using TestMap = VeskTest::IslandMap;

// The position is the area number, so the order matters: Safe at index 3 fits Area_Safe_A and the
// mask 1 << 3, and the ground mask is 1 << 3 | 1 << 0 = 9.
const std::vector<std::string> AreaNames{"Walkable", "Not Walkable", "Jump", "Safe", "Flyable"};

struct PathFinderTest : ::testing::Test {
    // Runs once before the first fixture is built, so the types are registered by the time the
    // `lua` member is constructed.
    static void SetUpTestSuite() {
        NavMesh::SetAreaNames(AreaNames);
        auto& types = TypeRegistry::Instance();
        RegisterSceneTypes(types);
        RegisterNavigationTypes(types);
        RegisterPhysicsTypes(types);
        RegisterRenderTypes(types);
        RegisterCanvasTypes(types);
        RegisterAnimationTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
    }

    /// Bakes the map, adds it and its colliders, all `height` metres up.
    void Load(float height = 0) {
        TestMap map;
        NavMeshBuildSettings settings;
        // Cells of 0.25 m make the baked surface and its edges approximate, hence tolerances such
        // as 0.15 m on heights and 0.3 m at the wall.
        settings.cellSize = 0.25f;
        settings.tileSize = 64;
        settings.areaNames = AreaNames;
        data = NavMeshData::FromBytes(BakeNavMesh(map.source, settings));
        // The mesh gets its position before the finder receives it, and the collider below gets
        // the same one, so that rays and mesh queries agree.
        data->set_position({0, height, 0});
        auto* ground = SceneObject::Create("ground");
        ground->transform()->set_position({0, height, 0});
        // The finder's rays look for ground on this layer.
        ground->set_layer(Vesk::VeskEngine::Game::LayerType::Layer_Walkable_L);
        ground->AddComponent<MeshCollider>()->SetTriangles(map.source.vertices, map.source.indices);
        finder.SetGraphData(data);
    }

    /// A one-way link over the gap between the islands, from (19, 0, 5) to (31, 0, 5), or both ways.
    static Bytes LinkFile(bool both) {
        NavMeshLinkJson link;
        link.startPoint = {0, 0, -6};
        link.endPoint = {0, 0, 6};
        link.width = 1;
        link.bidirectional = both;
        link.positon = {25, 0, 5};
        // A quarter turn about y takes local z to world x, so the ends at z -6 and 6 land at x =
        // 25 - 6 = 19 and 25 + 6 = 31.
        link.rotation = Quaternion::Euler(0, 90, 0);
        return WriteNavMeshLinks(std::vector{link});
    }

    // Script failures become test failures carrying the Lua message, and the C++ checks after the
    // call still run.
    void Run(const std::string& code) {
        try {
            lua.Run(code, "=test");
        } catch (const LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // The same object that scripts reach as PathFinder.Instance, so what a test loads here is what
    // its script queries.
    PathFinder& finder = *PathFinder::Instance();
    // Kept so that a test can hand the same mesh back after clearing the finder.
    NavMeshData* data = nullptr;
    ScriptMachine lua;
};

bool Near(Vector3 a, Vector3 b, float within) {
    return Vector3::Distance(a, b) < within;
}

/// The cells of one list of a map export, as (x, h, z).
std::vector<std::tuple<int, int, int>> Cells(const std::string& list) {
    std::vector<std::tuple<int, int, int>> cells;
    // Matches unsigned whole numbers only, so the list's brackets and separators are passed over.
    std::regex cell(R"(\{(\d+),(\d+),(\d+)\})");
    for (std::sregex_iterator i(list.begin(), list.end(), cell), end; i != end; ++i)
        cells.emplace_back(std::stoi((*i)[1]), std::stoi((*i)[2]), std::stoi((*i)[3]));
    return cells;
}

}  // namespace

TEST_F(PathFinderTest, WithoutDataGivesFixedAnswersToScripts) {
    // No Load() here. Position queries hand back the point they were given, and CalculatePath
    // answers exactly once, before it returns, with the start alone, complete false and the
    // caller's index. Heights convert as server / 100 - 100, so 10000 is 0 m; the other way,
    // -100.5 m would be -50 and is held at 0. The mask checks tie the script constants to the area
    // numbers.
    Run(R"(
        local PF = MMO.Game.PathFinder.PathFinder
        local pf = PF.Instance
        local p = Tessel.Vector3(3, 4, 5)
        assert(PF.CheckHighDis == 2 and PF.SamePointDis == 1 and math.abs(PF.onNavDis - 1.4142) < 1e-6)
        assert(PF.GroundAreaMask == (1 << 3 | 1 << 0) and PF.SafeAreaMask == 1 << 3)
        assert(MMO.Game.PathFinder.AreaType.Area_Safe_A == 3 and MMO.Game.PathFinder.AreaType.Area_Safe == "Safe")
        local ok, r = pf:GetNearestPos(p)
        assert(not ok and r == p)
        assert(not pf:IsWalkable(p) and pf:IsSafetyArea(p))
        assert(pf:GetLineWalkPos(p, Tessel.Vector3(9, 9, 9)) == p)
        assert(pf.Server_Width == 0 and pf.Size == Tessel.Vector3(0, 0, 0) and pf.LocalToWorld:Get(3, 3) == 0)
        assert(pf:ScanMap(Tessel.Vector3(0, 0, 0)) == nil)
        assert(pf:GetFullPath(nil) == nil)
        local answers = {}
        pf:CalculatePath(p, Tessel.Vector3(1, 1, 1), function(points, complete, index)
            answers[#answers + 1] = {points, complete, index}
        end, 7)
        assert(#answers == 1 and #answers[1][1] == 1 and answers[1][1][1] == p)
        assert(answers[1][2] == false and answers[1][3] == 7)
        -- server units: x and z plain centimetres without data, y raised by 100 m
        assert(math.abs(pf:ChangeScenePosXFromServer(250) - 2.5) < 1e-5 and math.abs(pf:ChangeScenePosYFromServer(10000)) < 1e-5)
        assert(pf:ChangeScenePosYToServer(-100.5) == 0 and pf:ChangeScenePosYToServer(0) == 10000)
        assert(pf:IsSamePoint(p, p + Tessel.Vector3(0.9, 0, 0)) and not pf:isSameHigh(p, p + Tessel.Vector3(0, 0.2, 0)))
    )");
}

TEST_F(PathFinderTest, QueriesTheBakedMap) {
    Load();
    EXPECT_TRUE(finder.inited());
    // Bounds 0..40 x 0..3 x 0..35: server x and z are scene centimetres.
    EXPECT_EQ(finder.Server_Width(), 4000);
    EXPECT_EQ(finder.Server_Height(), 3500);
    EXPECT_EQ(finder.Server_CenterX(), 2000);
    EXPECT_FLOAT_EQ(finder.ChangeScenePosXFromServer(0), 0);
    EXPECT_FLOAT_EQ(finder.ChangeScenePosZFromServer(3500), 35);

    // Each point floats 0.3 m above the ground, so projecting it must take off about 0.3: on the
    // ramp 1.3 becomes 1.0.
    const struct {
        Vector3 point;
        bool walkable, safe;
    } cases[] = {
        {{2, 0.3f, 2}, true, true},
        {{15, 0.3f, 15}, true, false},
        {{10, 1.3f, 25}, true, false},  // on the ramp
        {{35, 0.3f, 5}, true, false},   // the second island
    };
    for (const auto& c : cases) {
        Vector3 nearest;
        ASSERT_TRUE(finder.GetNearestPos(c.point, nearest)) << ToString(c.point);
        // Asked of the nearest point on the mesh, not of the floating one.
        EXPECT_TRUE(finder.IsWalkable(nearest)) << ToString(nearest);
        EXPECT_EQ(finder.IsSafetyArea(nearest), c.safe) << ToString(nearest);
        Vector3 projected;
        EXPECT_TRUE(finder.GetOnNavmeshPosByXZ(c.point, projected));
        EXPECT_NEAR(projected.y, c.point.y - 0.3f, 0.15f) << ToString(projected);
    }
    Vector3 none;
    EXPECT_FALSE(finder.GetNearestPos({25, 0, 5}, none));  // the gap
    EXPECT_EQ(none, Vector3());
    EXPECT_FALSE(finder.IsWalkable({25, 0, 5}));

    // The wall stops a straight walk; the path goes round it.
    Vector3 stop = finder.GetLineWalkPos({5, 0, 8}, {15, 0, 8});
    // The walk from x 5 to x 15 ends just before the wall instead of failing.
    EXPECT_NEAR(stop.x, 9.3f, 0.3f);
    EXPECT_TRUE(finder.Reachable({5, 0, 8}, {15, 0, 8}));
    EXPECT_TRUE(finder.Reachable({5, 0, 8}, {10, 2, 33}));
    EXPECT_FALSE(finder.Reachable({5, 0, 8}, {35, 0, 5}));

    Vector3 top;
    // From the top of the box, a quarter of its width west and 0.3 of its depth north of the centre.
    EXPECT_TRUE(finder.RayGroundTopDown(-0.25f, 0.3f, top));
    EXPECT_TRUE(Near(top, {10, 1.6f, 28}, 1e-3f)) << ToString(top);
    // Clearing removes neither the collider from the scene nor the remembered box, so the same ray
    // still hits.
    finder.ClearGraphData();  // still aimed at the last map's box
    EXPECT_TRUE(finder.RayGroundTopDown(-0.25f, 0.3f, top));
    EXPECT_TRUE(Near(top, {10, 1.6f, 28}, 1e-3f)) << ToString(top);
}

TEST_F(PathFinderTest, LinksJoinTheIslandsAndGoAwayWithTheData) {
    Load();
    finder.AddNavMeshLink(LinkFile(false));
    // Each link adds two points, its start and then its end, in world space.
    auto points = finder.GetNavMeshLinkPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(Near(points[0], {19, 0, 5}, 1e-4f)) << ToString(points[0]);
    EXPECT_TRUE(Near(points[1], {31, 0, 5}, 1e-4f)) << ToString(points[1]);

    Vector3 other;
    // Half a metre off the start still counts as being at it; the far end comes back in `other`.
    EXPECT_TRUE(finder.IsNavMeshLinkPos2({19.5f, 0, 5}, other));
    EXPECT_TRUE(Near(other, {31, 0, 5}, 1e-4f));
    // A miss clears `other`, which still held the far end from the call before.
    EXPECT_FALSE(finder.IsNavMeshLinkPos2({31, 0, 5}, other));  // one way: only its start
    EXPECT_EQ(other, Vector3());
    // Where no link can be entered, the point comes back unchanged.
    EXPECT_EQ(finder.TryGetOffLinkPos({31, 0, 5}), Vector3(31, 0, 5));

    EXPECT_TRUE(finder.Reachable({15, 0, 3}, {35, 0, 5}));
    EXPECT_FALSE(finder.Reachable({35, 0, 5}, {15, 0, 3}));

    finder.AddNavMeshLink(LinkFile(true));  // links of several files add up
    EXPECT_EQ(finder.GetNavMeshLinkPoints().size(), 4u);
    // The end at x 31 counts now, because the second link can be entered from both sides.
    EXPECT_TRUE(finder.IsNavMeshLinkPos({31, 0, 5}));
    EXPECT_TRUE(finder.Reachable({35, 0, 5}, {15, 0, 3}));

    // A file that ends early keeps the links before the fault.
    Bytes cut = WriteNavMeshLinks(std::vector{NavMeshLinkJson{}, NavMeshLinkJson{}});
    // Losing five bytes damages only the second record. The first link has joined before the
    // throw, so the count of points goes from 4 to 6.
    cut.resize(cut.size() - 5);
    EXPECT_THROW(finder.AddNavMeshLink(cut), DataError);
    EXPECT_EQ(finder.GetNavMeshLinkPoints().size(), 6u);

    Bounds box = finder.NavBounds();
    // Passing null does not uninitialise the finder; it takes ClearGraphData to do that. Clearing
    // zeroes the server sizes and drops the links but keeps the last bounds.
    finder.SetGraphData(nullptr);
    EXPECT_TRUE(finder.inited());
    finder.ClearGraphData();
    EXPECT_FALSE(finder.inited());
    EXPECT_EQ(finder.Server_Width(), 0);
    EXPECT_EQ(finder.NavBounds(), box);
    EXPECT_TRUE(finder.GetNavMeshLinkPoints().empty());
    EXPECT_FALSE(finder.Reachable({15, 0, 3}, {35, 0, 5}));
    // Setting the same data again does not bring the links back; they must be added anew.
    finder.SetGraphData(data);
    EXPECT_FALSE(finder.Reachable({15, 0, 3}, {35, 0, 5}));  // the links went with the data
}

TEST_F(PathFinderTest, DrapesPathsOverTheGround) {
    Load();
    // Flat: only the projected corner. Up the ramp, 5 m in 2 m steps: 1/3, 2/3 and the corner.
    auto flat = *finder.GetFullPath(std::vector<Vector3>{{12, 0, 5}, {17, 0, 5}});
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_TRUE(Near(flat[1], {17, 0, 5}, 0.15f)) << ToString(flat[1]);
    auto ramp = *finder.GetFullPath(std::vector<Vector3>{{15, 0.4f, 21}, {15, 1.4f, 26}});
    ASSERT_EQ(ramp.size(), 4u);
    for (std::size_t i = 1; i < ramp.size(); ++i) EXPECT_GT(ramp[i].y, ramp[i - 1].y + 0.1f) << i;
    // The corner was given at 1.4 but is laid on the ramp, where z 26 means 0.2 * 6 = 1.2.
    EXPECT_NEAR(ramp[3].y, 1.2f, 0.15f);

    // Over the gap nothing projects: the samples stay where they are, never at the origin.
    auto gap = *finder.GetFullPath(std::vector<Vector3>{{18, 0, 5}, {32, 4, 5}});
    bool keptInGap = false;
    for (Vector3 p : gap) {
        EXPECT_NE(p, Vector3()) << "a sample fell to the origin";
        // Keeps to samples clear of both islands. They must lie on the straight line from (18, 0)
        // to (32, 4): at x 25 the height is 7 / 14 * 4 = 2.
        if (p.x > 20.5f && p.x < 29.5f) {
            keptInGap = true;
            EXPECT_NEAR(p.y, (p.x - 18) / 14 * 4, 1e-3f);
        }
    }
    // Without this, a path with no samples over the gap would pass the loop unchecked.
    EXPECT_TRUE(keptInGap);

    // A static setting, not one of a single call: the greatest distance between height samples.
    // Here 5 m / 1e-9 m would ask for five billion.
    PathFinder::CheckHighDis = 1e-9f;  // would be billions of samples: each leg takes a bounded number
    auto fine = *finder.GetFullPath(std::vector<Vector3>{{12, 0, 5}, {17, 0, 5}});
    EXPECT_TRUE(Near(fine.back(), {17, 0, 5}, 0.15f)) << ToString(fine.back());

    // A step of zero can divide no leg, so it is refused with an error instead of being bounded.
    PathFinder::CheckHighDis = 0;
    EXPECT_THROW(finder.GetFullPath(std::vector<Vector3>{{12, 0, 5}, {17, 0, 5}}), ArgumentError);
}

TEST_F(PathFinderTest, ScriptsAskForPathsAcrossALink) {
    Load();
    finder.AddNavMeshLink(LinkFile(false));
    // The ends are given 5 m up and are projected first, so the path finishes at height 0. If an
    // end cannot be projected, the answer still comes once, with the start as given and complete
    // false. In the GetNearestPos calls, Lua's number subtype picks the meaning: the integer 3 is
    // the mask of areas 0 and 1, while the float 3.0 is a distance of 3 m, which reaches the
    // ground 1.5 m away.
    Run(R"(
        local pf = MMO.Game.PathFinder.PathFinder.Instance
        local answers = {}
        local function answer(points, complete, index) answers[#answers + 1] = {points, complete, index} end
        pf:CalculatePath(Tessel.Vector3(15, 5, 3), Tessel.Vector3(35, 5, 5), answer, 3)
        assert(#answers == 1, "one answer")
        local points, complete, index = table.unpack(answers[1])
        assert(complete and index == 3)
        local last = points[#points]
        assert((last - Tessel.Vector3(35, 0, 5)).magnitude < 0.2, tostring(last))
        local atLink = false
        for _, p in ipairs(points) do
            if pf:IsNavMeshLinkPos(p) then atLink = true end
        end
        assert(atLink, "the link's start stays a corner")
        local ok, dest = pf:IsNavMeshLinkPos2(Tessel.Vector3(19, 0, 5))
        assert(ok and (dest - Tessel.Vector3(31, 0, 5)).magnitude < 1e-4)

        -- an end off the map answers with the unprojected start
        pf:CalculatePath(Tessel.Vector3(25, 0, 5), Tessel.Vector3(35, 0, 5), answer, 4)
        assert(#answers == 2 and #answers[2][1] == 1 and answers[2][1][1] == Tessel.Vector3(25, 0, 5))
        assert(answers[2][2] == false and answers[2][3] == 4)

        local ok, top = pf:RayGroundTopDown(Tessel.Vector3(35, 10, 5))
        assert(ok and (top - Tessel.Vector3(35, 0, 5)).magnitude < 1e-4, tostring(top))
        local ok, near = pf:RayGroundTopDown(Tessel.Vector3(25, 1, 5))
        assert(not ok, "no ground under the gap")
        assert(not pcall(pf.ScanMap, pf, Tessel.Vector3(0, 0, 0), 0))

        -- a whole number after the point is an area mask, searched at the default distance
        local PF = MMO.Game.PathFinder.PathFinder
        local open = Tessel.Vector3(15, 0.3, 15)
        assert(pf:GetNearestPos(open, PF.GroundAreaMask) and pf:GetNearestPos(open, 1.5))
        assert(not pf:GetNearestPos(open, PF.SafeAreaMask), "the safe area is far from here")
        -- a float after the point is a distance, however whole: 1.5 m off the island's edge, the
        -- ground is found within 3.0 m but not with the area mask 3 at the default distance
        local offEdge = Tessel.Vector3(21.5, 0, 5)
        local found, ground = pf:GetNearestPos(offEdge, 3.0)
        assert(found and ground.x <= 20 and (ground - offEdge).magnitude < 3, tostring(ground))
        assert(not pf:GetNearestPos(offEdge, 3), "an integer is an area mask")
        assert(not pf:GetNearestPos(offEdge, 1.0))
    )");
}

TEST_F(PathFinderTest, ScanMapExportsReachableCells) {
    Load();
    // The first "],[" separates the walkable list from the safe one; inside a list, cells are
    // joined by "},{" and cannot match it.
    auto lists = [&](const std::string& text) {
        auto split = text.find("],[");
        return std::pair{Cells(text.substr(0, split)), Cells(text.substr(split))};
    };
    // Born at scene (2, 0, 2), in the safe corner; 5 m cells.
    std::string text = *finder.ScanMap({200, 10000, 200}, 500);
    ASSERT_EQ(text.substr(0, 2), "{[");
    ASSERT_EQ(text.substr(text.size() - 2), "]}");
    EXPECT_EQ(text.find(' '), std::string::npos);
    auto [walkable, safe] = lists(text);
    // Heights are left out of the sets, so a cell can be looked up by x and z alone.
    std::set<std::pair<int, int>> walkableAt, safeAt;
    for (auto [x, h, z] : walkable) walkableAt.insert({x, z});
    for (auto [x, h, z] : safe) safeAt.insert({x, z});
    EXPECT_TRUE(walkableAt.count({1500, 1500}));
    // A safe cell is in both lists, since safe ground is walkable too.
    EXPECT_TRUE(safeAt.count({0, 0}) && walkableAt.count({0, 0}));
    EXPECT_FALSE(safeAt.count({1500, 1500}));
    EXPECT_FALSE(walkableAt.count({3500, 500}));  // the island is out of reach
    for (auto [x, h, z] : walkable)
        if (x == 500 && z == 2500) {
            // The ramp is 1 m high at z 25, so the server height is (1 + 100) * 100 = 10100; the
            // 15 allows for 0.15 m of baking error.
            EXPECT_NEAR(h, 10100, 15);  // half way up the ramp
        }

    finder.AddNavMeshLink(LinkFile(false));
    // The same scan again: the link now carries the search over the gap, so the cell at (35, 5)
    // that was out of reach appears.
    std::tie(walkable, safe) = lists(*finder.ScanMap({200, 10000, 200}, 500));
    bool island = false;
    for (auto [x, h, z] : walkable) island = island || (x == 3500 && z == 500);
    EXPECT_TRUE(island);

    EXPECT_THROW(finder.ScanMap({}, 0), ArgumentError);
}

TEST_F(PathFinderTest, ScanMapTakesABirthHeightBelowTheServersZeroAsGiven) {
    Load(-104.5f);  // the ground lies below the server's zero height, 100 m down
    // -450 server units are -104.5 m, on the ground, so cells are reached from there.
    EXPECT_NE(*finder.ScanMap({200, -450, 200}, 500), "{[],[]}");
}

TEST_F(PathFinderTest, RaysFromTheScreenFindTheWalkableGround) {
    Load();
    // Starts away from zero so that the reset on a miss can be seen.
    Vector3 pos{1, 1, 1};
    EXPECT_FALSE(finder.RayGround({10, 10, 0}, pos));  // no camera
    EXPECT_EQ(pos, Vector3());

    auto* eye = SceneObject::Create("Main Camera");
    eye->transform()->set_position({35, 10, 5});
    eye->transform()->set_eulerAngles({90, 0, 0});  // looking straight down
    auto* camera = eye->AddComponent<Camera>();
    // Half the pixel size is the centre of the view, whose ray runs straight down and lands
    // directly below the camera.
    const Vector3 middle(static_cast<float>(camera->pixelWidth()) / 2, static_cast<float>(camera->pixelHeight()) / 2,
                         0);
    EXPECT_TRUE(finder.RayGround(middle, pos));
    EXPECT_TRUE(Near(pos, {35, 0, 5}, 1e-3f)) << ToString(pos);
    // Only the camera moves. There is no ground below it now, and `pos`, which held the last hit,
    // must be zeroed.
    eye->transform()->set_position({25, 10, 5});  // over the gap
    EXPECT_FALSE(finder.RayGround(middle, pos));
    EXPECT_EQ(pos, Vector3());
}

TEST_F(PathFinderTest, ALinkComponentJoinsWhileEnabledAndWritesItsRecord) {
    Load();
    auto* bridge = SceneObject::Create("bridge");
    bridge->transform()->set_position({25, 0, 5});
    bridge->transform()->set_eulerAngles({0, 90, 0});
    auto* link = bridge->AddComponent<NavMeshLink>();
    EXPECT_FALSE(finder.Reachable({5, 0, 8}, {35, 0, 5}));  // the default link is too short to reach
    link->startPoint = {0, 0, -6};
    link->endPoint = {0, 0, 6};
    link->width = 1;
    link->costModifier = 3;
    // The new ends and width are set on the component first and then applied in one call; after it
    // the finder can cross the gap.
    link->UpdateLink();
    EXPECT_TRUE(finder.Reachable({5, 0, 8}, {35, 0, 5}));
    // The direction was not set, so this shows that a link component works both ways by default.
    EXPECT_TRUE(finder.Reachable({35, 0, 5}, {5, 0, 8}));
    // Disabling takes the link out of the mesh at once, without any call to the finder.
    link->set_enabled(false);
    EXPECT_FALSE(link->isLinked());
    EXPECT_FALSE(finder.Reachable({5, 0, 8}, {35, 0, 5}));

    // The record names the object's world place; read back, it is the same link.
    NavMeshLinkJson read;
    ReadNavMeshLinks(WriteNavMeshLinks(std::vector{NavMeshLinkJson::From(link)}),
                     [&](const NavMeshLinkJson& j) { read = j; });
    // The component's costModifier becomes the record's cost.
    EXPECT_EQ(read.cost, 3);
    EXPECT_TRUE(read.bidirectional);
    EXPECT_TRUE(Near(read.positon, {25, 0, 5}, 1e-5f));
    EXPECT_NEAR(std::abs(Quaternion::Dot(read.rotation, Quaternion::Euler(0, 90, 0))), 1, 1e-5);
    // A null link gives the text of a default record, not an error.
    EXPECT_EQ(NavMeshLinkJson::ToJson(nullptr),
              R"({"startPoint":{"x":0.0,"y":0.0,"z":0.0},"endPoint":{"x":0.0,"y":0.0,"z":0.0},"width":0.0,"cost":0,)"
              R"("area":0,"agentTypeID":0,"bidirectional":false,"positon":{"x":0.0,"y":0.0,"z":0.0},)"
              R"("rotation":{"x":0.0,"y":0.0,"z":0.0,"w":0.0}})");
    const std::string text = NavMeshLinkJson::ToJson(link);
    // The ends are written in the object's own space: -6 on z, not the world point at x 19. The
    // place and turn are kept apart, in positon and rotation.
    EXPECT_EQ(text.substr(0, 44), R"({"startPoint":{"x":0.0,"y":0.0,"z":-6.0},"en)");
}
