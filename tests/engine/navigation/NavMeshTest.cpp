/*
 * Exercises the navigation mesh from baking to queries on one small map with two islands, a wall,
 * a ramp and a safe corner. The map is baked to bytes, loaded as data and placed in the world, and
 * then point samples, paths and ray casts run against it while links and obstacles alter it. The
 * mesh, the clock and the type registry are global, so a test sees what earlier steps left in
 * them. Coordinates in the tests are metres on that map, and positions are compared loosely
 * because baking works in cells of 0.25 m.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/foundation/Binary.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBaker.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "support/IslandMap.h"

using namespace Tessel;

namespace {

// The numbers are positions in the areaNames list below, and a mask has one bit for each area.
// Walkable is bit 0 and Safe is bit 3, so the ground mask is 1 | 8 = 9.
constexpr std::uint8_t Walkable = 0, Safe = 3;
constexpr std::int32_t WalkableMask = 1 << Walkable, SafeMask = 1 << Safe, GroundMask = WalkableMask | SafeMask;

/// The shared map, baked with settings of its own.
struct TestMap : VeskTest::IslandMap {
    static NavMeshBuildSettings Settings() {
        NavMeshBuildSettings s;
        s.cellSize = 0.25f;
        s.cellHeight = 0.1f;
        s.tileSize = 64;  // 16 m tiles: the map spans three by three
        // The order matters: an area's index is its place in this list, and Safe must stay fourth
        // to match the constant above.
        s.areaNames = {"Walkable", "Not Walkable", "Jump", "Safe"};
        return s;
    }

    Bytes Bake() const { return BakeNavMesh(source, Settings()); }
};

// Bakes on first use and hands out the same bytes afterwards. Tests that alter them must work on a
// copy.
const Bytes& Baked() {
    static const Bytes bytes = TestMap().Bake();
    return bytes;
}

// The placed data stays in the mesh when the returned handle is dropped, as many tests do. A test
// that wants to remove it must keep the handle.
NavMeshDataInstance AddMap(Vector3 at = {}, Quaternion turn = {}) {
    return NavMesh::AddNavMeshData(NavMeshData::FromBytes(Baked()), at, turn);
}

// Positions are relative to wherever the link is placed, which is the world itself when AddLink
// gets no placement.
NavMeshLinkData Link(Vector3 from, Vector3 to, bool both = true) {
    NavMeshLinkData link;
    link.startPosition = from;
    link.endPosition = to;
    link.width = 1;
    link.bidirectional = both;
    return link;
}

// Adds up the straight pieces between neighbouring corners. A path with no corner or only one has
// length 0.
float Length(const NavMeshPath& path) {
    float length = 0;
    for (std::size_t i = 1; i < path.corners().size(); ++i)
        length += Vector3::Distance(path.corners()[i - 1], path.corners()[i]);
    return length;
}

}  // namespace

TEST(NavMesh, NearestPointsByAreaAndDistance) {
    AddMap();
    // The rows vary distance and area mask separately. The first two ask for the same point 0.5 m
    // above the ground, which a limit of 1 reaches and a limit of 0.3 does not.
    const struct {
        Vector3 point;
        float maxDistance;
        std::int32_t mask;
        bool found;
        Vector3 expected;
    } cases[] = {
        {{15, 0.5f, 15}, 1, GroundMask, true, {15, 0, 15}},
        {{15, 0.5f, 15}, 0.3f, GroundMask, false, {}},  // the ground lies 0.5 below
        {{2, 0, 2}, 0.5f, SafeMask, true, {2, 0, 2}},
        {{15, 0, 15}, 0.5f, SafeMask, false, {}},              // the safe corner is 10 m away
        {{10.1f, 0, 5}, 2, GroundMask, true, {10.75f, 0, 5}},  // beside the wall, widened by the radius
        {{10, 1, 25}, 0.5f, GroundMask, true, {10, 1, 25}},    // half way up the ramp
        {{35, 0, 5}, 0.1f, WalkableMask, true, {35, 0, 5}},
        {{25, 0, 5}, 3, GroundMask, false, {}},                     // the gap between the islands
        {{60, 2, 60}, 1e30f, GroundMask, true, {19.5f, 2, 34.5f}},  // no limit: whatever is nearest
    };
    for (const auto& c : cases) {
        NavMeshHit hit;
        ASSERT_EQ(NavMesh::SamplePosition(c.point, hit, c.maxDistance, c.mask), c.found) << ToString(c.point);
        if (!c.found) continue;
        // The tolerance is a little more than one cell, since the baked outline follows the cells
        // and not the exact shapes.
        EXPECT_LT(Vector3::Distance(hit.position, c.expected), 0.4f) << ToString(hit.position);
        // The hit reports the area it landed in, which must be among those asked for.
        EXPECT_NE(hit.mask & c.mask, 0);
    }
}

TEST(NavMesh, NearestPointsPassTheStrictestWalkableTest) {
    // Placed away from the origin and turned, so that the round trip through the placement counts.
    AddMap({1000.37f, 12.5f, -733.1f}, Quaternion::Euler(0, 37, 0));
    Quaternion turn = Quaternion::Euler(0, 37, 0);
    int found = 0;
    for (float x = 0; x <= 40; x += 1.3f)
        for (float z = 0; z <= 35; z += 1.7f) {
            // The local grid point goes through the same turn and shift as the map, so it stays
            // 0.3 m above the map's base.
            Vector3 world = turn * Vector3(x, 0.3f, z) + Vector3(1000.37f, 12.5f, -733.1f);
            NavMeshHit hit;
            // Grid points over the gap or too far from walkable ground find nothing and are
            // skipped.
            if (!NavMesh::SamplePosition(world, hit, 1.4142f, GroundMask)) continue;
            ++found;
            NavMeshHit again;
            // Near x = 1000 neighbouring floats are about 0.00006 apart, more than this radius.
            // The returned position must therefore count as on the mesh exactly as it stands,
            // without another rounding step.
            EXPECT_TRUE(NavMesh::SamplePosition(hit.position, again, 0.00001f, GroundMask)) << ToString(hit.position);
        }
    // The grid has 31 by 21 = 651 points. Without this check the test would also pass if no point
    // were found at all.
    EXPECT_GT(found, 300);
}

TEST(NavMesh, PathsGoAroundWallsAndOverLinks) {
    AddMap();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 5}, {15, 0, 5}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    // The ends are only 10 m apart, but the way round runs from z = 5 to beyond 17 and back, at
    // least 12 m each way.
    EXPECT_GT(Length(path), 2 * 12.0f);  // up beyond the wall's end at z = 17 and back
    EXPECT_LT(Vector3::Distance(path.corners().back(), {15, 0, 5}), 0.01f);

    ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 25}, {5, 2, 33}, GroundMask, path));  // up the ramp
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);

    // The second island is out of reach, so the path ends at the nearest shore.
    ASSERT_TRUE(NavMesh::CalculatePath({15, 0, 5}, {35, 0, 5}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners().back().x, 20.1f);

    // The link starts on the first island at x = 19 and ends on the second at x = 31, across the
    // gap.
    NavMeshLinkInstance bridge = NavMesh::AddLink(Link({19, 0, 5}, {31, 0, 5}));
    ASSERT_TRUE(bridge.valid());
    ASSERT_TRUE(NavMesh::CalculatePath({15, 0, 5}, {35, 0, 5}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    EXPECT_LT(Vector3::Distance(path.corners().back(), {35, 0, 5}), 0.01f);
    // The link is open both ways by default, so the reverse path must be complete as well.
    ASSERT_TRUE(NavMesh::CalculatePath({35, 0, 5}, {15, 0, 5}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);

    bridge.Remove();
    EXPECT_FALSE(bridge.valid());
    // Removing twice must be harmless, as the handle is already invalid by now.
    bridge.Remove();
    ASSERT_TRUE(NavMesh::CalculatePath({15, 0, 5}, {35, 0, 5}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);

    // One way only: the way back stays cut.
    NavMesh::AddLink(Link({0, 0, 0}, {12, 0, 0}, false), {19, 0, 6}, {});
    // The ends (0, 0, 0) and (12, 0, 0) are moved by the placement (19, 0, 6), so this link joins
    // x = 19 to x = 31 at z = 6.
    ASSERT_TRUE(NavMesh::CalculatePath({15, 0, 6}, {35, 0, 6}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ASSERT_TRUE(NavMesh::CalculatePath({35, 0, 6}, {15, 0, 6}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);

    // A link far longer than a tile, both ways.
    NavMeshLinkInstance jump = NavMesh::AddLink(Link({2, 0, 10}, {38, 0, 4}));
    for (auto [from, to] :
         {std::pair{Vector3(5, 0, 10), Vector3(35, 0, 5)}, std::pair{Vector3(35, 0, 5), Vector3(5, 0, 10)}}) {
        ASSERT_TRUE(NavMesh::CalculatePath(from, to, GroundMask, path));
        EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
        EXPECT_LT(Vector3::Distance(path.corners().back(), to), 0.01f);
        // The link itself is about 36.5 m long and the walks to and from it about 3 m each, some
        // 43 m in all. A detour over the one-way link or round the wall would exceed the bound.
        EXPECT_LT(Length(path), 36 + 10);
    }
    jump.Remove();
    ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 10}, {35, 0, 5}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);  // still over the one-way link
    ASSERT_TRUE(NavMesh::CalculatePath({35, 0, 5}, {5, 0, 10}, GroundMask, path));
    // With the long link gone only the one-way link is left, and it does not lead back.
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);

    // Ends off the mesh: no path at all.
    EXPECT_FALSE(NavMesh::CalculatePath({25, 0, 5}, {15, 0, 5}, GroundMask, path));
    // The path object still held the result of the call before, so a failed call must clear both
    // its status and its corners.
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners().empty());
}

TEST(NavMesh, RayCastsStopAtWallsAndEdges) {
    AddMap();
    NavMeshHit hit;
    // True means that the ray was stopped before its end. The hit then holds the place where it
    // stopped.
    EXPECT_TRUE(NavMesh::Raycast({5, 0, 5}, {15, 0, 5}, hit, GroundMask));
    EXPECT_NEAR(hit.position.x, 9.25f, 0.3f);
    EXPECT_NEAR(hit.distance, 4.25f, 0.3f);

    // False means a clear way, and the hit is filled in all the same: the end point, the full
    // length of 10 and the area at the end.
    EXPECT_FALSE(NavMesh::Raycast({3, 0, 12}, {3, 0, 2}, hit, GroundMask));
    EXPECT_LT(Vector3::Distance(hit.position, {3, 0, 2}), 0.01f);
    EXPECT_NEAR(hit.distance, 10, 1e-3);
    EXPECT_EQ(hit.mask, SafeMask);  // ends in the safe corner

    EXPECT_TRUE(NavMesh::Raycast({3, 0, 12}, {3, 0, 2}, hit, WalkableMask));  // the safe corner left out
    // An area outside the mask acts like a wall, so the same ray now stops at the border of the
    // safe corner, at z = 5.
    EXPECT_NEAR(hit.position.z, 5, 0.3f);
    EXPECT_TRUE(NavMesh::Raycast({15, 0, 5}, {35, 0, 5}, hit, GroundMask));  // the island's edge
    EXPECT_NEAR(hit.position.x, 19.5f, 0.3f);
}

TEST(NavMesh, ObstaclesCarveAndFollowTheirObjects) {
    AddMap();
    // A fixed step ties the time that passes to the number of frames run, and the waiting checks
    // below count on that.
    Clock::Instance().SetFixedStep(true);
    // A block across everything north of the wall leaves no way round it.
    SceneObject* o = SceneObject::Create("gate");
    o->transform()->set_position({10, 1, 26});
    auto* gate = o->AddComponent<NavMeshObstacle>();
    gate->set_shape(NavMeshObstacleShape::Box);
    // Centred on z = 26, the box spans 16 to 36. It overlaps the wall's end at 17 and so leaves no
    // gap between them.
    gate->set_size({2, 4, 20});
    gate->set_carving(true);
    // With no waiting time the carve takes effect at once, without a frame being run.
    gate->set_carvingTimeToStationary(0);
    NavMeshPath path;
    // Plans the path afresh on each call, so a change to the obstacle must already be in the mesh
    // by the next query.
    auto status = [&path] {
        EXPECT_TRUE(NavMesh::CalculatePath({5, 0, 5}, {15, 0, 5}, GroundMask, path));
        return path.status();
    };
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);

    // At z = 60 the block lies outside the map, and the hole it left must be filled again.
    o->transform()->set_position({10, 1, 60});
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);
    o->transform()->set_position({10, 1, 26});
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);
    // Switching the object off has to lift the carve just as moving it away does, and switching it
    // on brings the carve back.
    o->SetActive(false);
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);
    o->SetActive(true);
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);
    gate->set_carving(false);
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);

    // Waiting to stand still: the carve comes once the object has rested for its time.
    gate->set_carving(true);
    gate->set_carvingTimeToStationary(0.5f);
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);
    // Ten frames fall short of the half second and the six after them complete it. Both counts
    // depend on the clock's fixed step.
    FrameLoop::Instance().Run(10);
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);
    FrameLoop::Instance().Run(6);
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);
    // A copy carries the whole obstacle, and carves in its own place.
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterNavigationTypes(TypeRegistry::Instance());
    SceneObject* copy = SceneObject::Instantiate(o);
    // The original is switched off so that only the copy can block the way.
    o->SetActive(false);
    FrameLoop::Instance().Run(16);  // standing still from its first frame, asked or not
    EXPECT_EQ(status(), NavMeshPathStatus::PathPartial);
    Object::DestroyImmediate(copy);
    o->SetActive(true);
    Object::DestroyImmediate(o);
    // Destroying an object has to take its carve with it, so the way is open once both are gone.
    EXPECT_EQ(status(), NavMeshPathStatus::PathComplete);

    // A capsule far wider than a tile still carves all of itself.
    SceneObject* c = SceneObject::Create("crater");
    c->transform()->set_position({10, 0, 10});
    auto* crater = c->AddComponent<NavMeshObstacle>();
    crater->set_radius(8);
    crater->set_carving(true);
    crater->set_carvingTimeToStationary(0);
    NavMeshHit hit;
    // The circle has radius 8 around (10, 10). The farthest of these points, (15, 15), is about
    // 7.1 m from the centre, and the others are 7 m away or nearer.
    for (Vector3 p : {Vector3(10, 0, 10), Vector3(3, 0, 10), Vector3(10, 0, 3), Vector3(15, 0, 15)})
        EXPECT_FALSE(NavMesh::SamplePosition(p, hit, 0.1f, GroundMask)) << ToString(p);
    // This point is about 11.3 m from the centre, at the corner of the square around the circle,
    // so it must stay walkable.
    EXPECT_TRUE(NavMesh::SamplePosition({2, 0, 18}, hit, 0.1f, GroundMask));  // outside, across the corner
}

TEST(NavMesh, DataComesAndGoes) {
    NavMeshHit hit;
    // The test needs an empty mesh at its start, so no other test's data may still be placed.
    EXPECT_FALSE(NavMesh::SamplePosition({15, 0, 15}, hit, 1, GroundMask));
    NavMeshDataInstance map = AddMap();
    NavMeshDataInstance moved = AddMap({100, 0, 0}, Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(map.valid() && moved.valid());
    EXPECT_TRUE(NavMesh::SamplePosition({15, 0, 15}, hit, 0.1f, GroundMask));
    // Turned a quarter: local (x, z) lands at (100 + z, -x).
    EXPECT_TRUE(NavMesh::SamplePosition({115, 0, -15}, hit, 0.1f, GroundMask));
    NavMeshPath path;
    // In the turned copy these ends are local (5, 5) and (15, 5), the two sides of the wall, so
    // the same long detour is expected.
    ASSERT_TRUE(NavMesh::CalculatePath({105, 0, -5}, {105, 0, -15}, GroundMask, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    EXPECT_GT(Length(path), 2 * 12.0f);

    NavMesh::RemoveNavMeshData(map);
    // Removal through the mesh must also be visible in the handle that the caller still holds.
    EXPECT_FALSE(map.valid());
    EXPECT_FALSE(NavMesh::SamplePosition({15, 0, 15}, hit, 0.1f, GroundMask));
    // The second placement uses the same baked bytes and must not vanish with the first.
    EXPECT_TRUE(NavMesh::SamplePosition({115, 0, -15}, hit, 0.1f, GroundMask));
    // Points that are no place at all answer like points off the mesh.
    for (Vector3 p : {Vector3(NAN, 0, 0), Vector3(INFINITY, 0, 0), Vector3(1e30f, 0, -1e30f)}) {
        // An unlimited distance must not turn a point without a usable position into a hit.
        EXPECT_FALSE(NavMesh::SamplePosition(p, hit, INFINITY, GroundMask));
        EXPECT_FALSE(NavMesh::CalculatePath(p, {115, 0, -15}, GroundMask, path));
        EXPECT_TRUE(NavMesh::Raycast({115, 0, -15}, p, hit, GroundMask));
    }
    // A point that is merely far away is still a valid question, and with no distance limit it
    // finds the nearest ground.
    EXPECT_TRUE(NavMesh::SamplePosition({1e6f, 0, 1e6f}, hit, INFINITY, GroundMask));
    EXPECT_EQ(NavMesh::GetAreaFromName("Safe"), 3);
    // An unknown name gives -1, which must be checked before it is used as a shift count for a
    // mask.
    EXPECT_EQ(NavMesh::GetAreaFromName("Lava"), -1);
}

TEST(NavMesh, DamagedDataIsRefused) {
    const Bytes& good = Baked();
    ASSERT_NO_THROW(NavMeshData::FromBytes(good));
    EXPECT_THROW(NavMeshData::FromBytes({}), DataError);
    // The cuts fall at the very start, a little further in, in the middle and one byte before the
    // end.
    for (std::size_t cut : {std::size_t{3}, std::size_t{40}, good.size() / 2, good.size() - 1})
        EXPECT_THROW(NavMeshData::FromBytes(ByteSpan(good).first(cut)), DataError) << cut;
    // Flips a single bit in every 97th byte. Each flip must be refused, wherever in the data it
    // lands.
    for (std::size_t at = 0; at < good.size(); at += 97) {
        Bytes bad = good;
        bad[at] ^= 0x20;
        EXPECT_THROW(NavMeshData::FromBytes(bad), DataError) << at;
    }
    // Consistent checksums over impossible content: a tile size that the layers do not have, and
    // a layer count beyond the bytes.
    auto resealed = [&good](std::size_t at, std::int32_t value) {
        // Drops the last four bytes, which hold the checksum, so that a new one can be written
        // after the change.
        Bytes bad(good.begin(), good.end() - 4);
        // Writes the value with its lowest byte first: 200 becomes C8 00 00 00 in hexadecimal.
        for (int i = 0; i < 4; ++i) bad[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        BinaryWriter w;
        w.WriteBytes(bad);
        // The checksum covers all the bytes before it. As it matches here, only the checks on the
        // content can refuse the data.
        w.WriteUInt32(static_cast<std::uint32_t>(crc32(0, bad.data(), static_cast<uInt>(bad.size()))));
        return w.Take();
    };
    // The offsets are places in the header, so they must be adapted whenever its layout changes.
    EXPECT_THROW(NavMeshData::FromBytes(resealed(28, 200)), DataError);  // tileSize
    EXPECT_THROW(NavMeshData::FromBytes(resealed(32, 0)), DataError);    // tilesX
    EXPECT_THROW(NavMeshData::FromBytes(resealed(32, 1)), DataError);    // tiles beyond the grid

    // Index 3 is now called Water while the data was baked with Safe there. Accepting it would
    // silently give the ground another meaning.
    NavMesh::SetAreaNames({"Walkable", "Not Walkable", "Jump", "Water"});
    EXPECT_THROW(AddMap(), DataError);
}

TEST(NavMesh, BakingIsRepeatableAndChecksItsSource) {
    // Compares a fresh bake with the stored one byte by byte, so the result may not depend on
    // addresses, timing or unset memory.
    EXPECT_EQ(TestMap().Bake(), Baked());
    TestMap map;
    // One index too many leaves a triangle unfinished.
    map.source.indices.push_back(0);
    EXPECT_THROW(BakeNavMesh(map.source, TestMap::Settings()), ArgumentError);
    // The map is made anew before each case, so that each error is tested alone.
    map = TestMap();
    // This index points far beyond the map's vertices, and using it would read outside the list.
    map.source.indices[4] = 9999;
    EXPECT_THROW(BakeNavMesh(map.source, TestMap::Settings()), ArgumentError);
    map = TestMap();
    // The settings name four areas, 0 to 3, so 7 has no meaning.
    map.source.areas[0] = 7;
    EXPECT_THROW(BakeNavMesh(map.source, TestMap::Settings()), ArgumentError);
}

TEST(NavMesh, ScriptsQueryTheMesh) {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterNavigationTypes(types);
    ScriptMachine lua;
    // The text is built from a pair of iterators and keeps its full length, so zero bytes in the
    // data do not cut it short.
    lua.Globals().Set("baked", std::string(Baked().begin(), Baked().end()));
    // In Lua the hit comes back as a second result, while the path object is passed in and filled.
    // The rock carves without a waiting time, so no frame has to run before the query. The last
    // query asks at (15, 0, 5), well clear of the rock, so finding nothing there shows that the
    // data itself is gone.
    lua.Run(R"lua(
        local V = Tessel.Vector3
        local NavMesh = Tessel.NavMesh
        local data = Tessel.NavMeshData.FromBytes(baked)
        assert(data.sourceBoundsSize.x > 39)
        local instance = NavMesh.AddNavMeshData(data)
        assert(instance.valid)
        local ground = (1 << NavMesh.GetAreaFromName("Walkable")) | (1 << NavMesh.GetAreaFromName("Safe"))
        local ok, hit = NavMesh.SamplePosition(V(15, 0.5, 15), 1, ground)
        assert(ok and hit.hit and math.abs(hit.position.y) < 0.05, tostring(hit.position))
        local path = Tessel.NavMeshPath()
        assert(NavMesh.CalculatePath(V(5, 0, 5), V(15, 0, 5), NavMesh.AllAreas, path))
        assert(path.status == Tessel.NavMeshPathStatus.PathComplete and #path.corners >= 3)
        local link = Tessel.NavMeshLinkData()
        link.startPosition, link.endPosition, link.width = V(19, 0, 5), V(31, 0, 5), 1
        local handle = NavMesh.AddLink(link)
        assert(NavMesh.CalculatePath(V(15, 0, 5), V(35, 0, 5), ground, path))
        assert(path.status == Tessel.NavMeshPathStatus.PathComplete)
        handle:Remove()
        assert(not handle.valid)
        local blocked, stop = NavMesh.Raycast(V(5, 0, 5), V(15, 0, 5), ground)
        assert(blocked and stop.position.x < 10)
        local o = Tessel.SceneObject("rock")
        local rock = o:AddComponent("Tessel.NavMeshObstacle")
        rock.carving, rock.carvingTimeToStationary, rock.radius = true, 0, 1
        o.transform.position = V(15, 0, 15)
        assert(not NavMesh.SamplePosition(V(15, 0, 15), 0.1, ground))
        instance:Remove()
        assert(not NavMesh.SamplePosition(V(15, 0, 5), 1, ground))
    )lua",
            "=test");
}
