// path.reachable: PathFinder.Reachable across a 200 m map carved by 100 box obstacles, against the
// same queries made straight on Detour over the same tile layers carved by the same boxes: the
// nearest polygon of each end, the path between them and its corners.
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBaker.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/TileCompressor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "support/Measure.h"
#include "world/pathfinding/PathFinder.h"

using namespace Tessel;

namespace {

// Times the same trips through PathFinder and through bare Detour calls, then reports the ratio of
// the two. One baked mesh feeds both sides: the finder takes the bytes whole, while the Detour
// side decodes them and rebuilds a tile cache, mesh and query by hand. Both are carved by the same
// grid of boxes before any timing. The finder also picks the trips, so both loops run over the
// same list.
constexpr float MapSize = 200;

// The tile cache calls this for each tile it builds. Stored areas 1 to 16 become 0 to 15, and any
// other value becomes area 0. Each polygon then gets one flag bit for its area, so stored 3
// becomes area 2 with flag 4; 15 is the highest area whose bit fits the 16-bit flags.
struct Flags : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            unsigned char stored = polyAreas[i];
            polyAreas[i] = stored > 0 && stored <= 16 ? static_cast<unsigned char>(stored - 1) : 0;
            polyFlags[i] = static_cast<unsigned short>(1u << polyAreas[i]);
        }
    }
};

// Lays indexes out in rows of ten, 19 m apart. Obstacle 37 stands at x = 10 + 7 * 19 = 143 and z =
// 10 + 3 * 19 = 67; the last row and column lie at 181, inside the map.
Vector3 Obstacle(int i) {
    return {10 + static_cast<float>(i % 10) * 19, 0, 10 + static_cast<float>(i / 10) * 19};
}

}  // namespace

int main() {
    NavMesh::SetAreaNames({"Walkable", "Not Walkable", "Jump", "Safe", "Flyable"});
    NavMeshBuildSource source;
    source.vertices = {{0, 0, 0}, {MapSize, 0, 0}, {MapSize, 0, MapSize}, {0, 0, MapSize}};
    // This winding makes both triangle normals point up.
    source.indices = {0, 2, 1, 0, 3, 2};
    NavMeshBuildSettings settings;
    settings.cellSize = 0.4f;
    // Tiles of 128 cells at 0.4 m are 51.2 m wide, so about four span the map.
    settings.tileSize = 128;
    settings.areaNames = NavMesh::areaNames();
    Bytes baked = BakeNavMesh(source, settings);

    // Through the path finder: obstacles 3 x 2 x 3 m on a 19 m grid.
    auto& finder = *MMO::Game::PathFinder::PathFinder::Instance();
    finder.SetGraphData(NavMeshData::FromBytes(baked));
    const Vector3 boxSize(3, 2, 3);
    for (int i = 0; i < 100; ++i) {
        auto* o = SceneObject::Create("obstacle");
        // Raised by 1 m, half the box height, so that the box spans 0 to 2 m like the one given to
        // Detour below.
        o->transform()->set_position(Obstacle(i) + Vector3(0, 1, 0));
        auto* obstacle = o->AddComponent<NavMeshObstacle>();
        obstacle->set_shape(NavMeshObstacleShape::Box);
        obstacle->set_size(boxSize);
        obstacle->set_carveOnlyStationary(false);
        obstacle->set_carving(true);
    }

    // Straight on Detour.
    NavMeshContent content = DecodeNavMeshContent(baked);
    const NavMeshLayout& l = content.layout;
    dtTileCacheAlloc alloc;
    Flags flags;
    dtTileCacheParams tcp{};
    // Reads three floats starting at x, so it relies on x, y and z lying next to each other in the
    // vector.
    dtVcopy(tcp.orig, &l.origin.x);
    tcp.cs = l.cellSize;
    tcp.ch = l.cellHeight;
    tcp.width = tcp.height = l.tileSize;
    tcp.walkableHeight = l.agentHeight;
    tcp.walkableRadius = l.agentRadius;
    tcp.walkableClimb = l.agentClimb;
    tcp.maxSimplificationError = l.maxSimplificationError;
    tcp.maxTiles = static_cast<int>(content.layers.size());
    tcp.maxObstacles = 1024;
    dtTileCache* cache = dtAllocTileCache();
    // The cache keeps pointers to the allocator, compressor and mesh process, which must therefore
    // outlive it.
    cache->init(&tcp, &alloc, &Detail::TileCompressor(), &flags);
    dtNavMeshParams nmp{};
    dtVcopy(nmp.orig, &l.origin.x);
    nmp.tileWidth = nmp.tileHeight = l.tileWorldSize();
    nmp.maxTiles = tcp.maxTiles;
    // With Detour's 32-bit polygon references this takes 14 bits, and init insists on at least 10
    // for the salt. That leaves 8 bits for tiles, or 256 of them.
    nmp.maxPolys = 1 << 14;
    dtNavMesh* mesh = dtAllocNavMesh();
    mesh->init(&nmp);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh, 4096);
    for (const Bytes& layer : content.layers) {
        // The free-data flag hands the block to the cache, which releases it with dtFree. It must
        // therefore be a dtAlloc copy, not the vector's own memory.
        auto* copy = static_cast<unsigned char*>(dtAlloc(layer.size(), DT_ALLOC_PERM));
        std::copy(layer.begin(), layer.end(), copy);
        cache->addTile(copy, static_cast<int>(layer.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr);
    }
    // Runs once all layers are in, so that each position is built from everything stored there.
    for (int ty = 0; ty < l.tilesZ; ++ty)
        for (int tx = 0; tx < l.tilesX; ++tx) cache->buildNavMeshTilesAt(tx, ty, mesh);
    for (int i = 0; i < 100; ++i) {
        // Detour carves the box exactly as given, so the agent radius is added here in x and z to
        // keep agent centres clear of the sides. A radius of 0.5 would turn the half width of 1.5
        // into 2.
        Vector3 half = boxSize * 0.5f + Vector3(l.agentRadius, 0, l.agentRadius);
        Vector3 lo = Obstacle(i) - Vector3(half.x, 0, half.z), hi = Obstacle(i) + Vector3(half.x, boxSize.y, half.z);
        cache->addBoxObstacle(&lo.x, &hi.x, nullptr);
        bool upToDate = false;
        while (!upToDate) cache->update(0, mesh, &upToDate);
    }

    // Corner to corner across the map, between the obstacles.
    std::vector<std::pair<Vector3, Vector3>> trips;
    for (int i = 0; i < 40; ++i) {
        // Starts move up one side while ends slide back along the other: trip 10 has t = 46 and
        // runs from (6.6, 47) to (152, 187.8).
        float t = static_cast<float>(i) * 4.6f;
        trips.push_back({{2 + t * 0.1f, 0, 1 + t}, {198 - t, 0, 197 - t * 0.2f}});
    }
    // An end that falls on an obstacle makes a trip that is cut short: keep the whole ones.
    std::erase_if(trips, [&finder](const auto& trip) { return !finder.Reachable(trip.first, trip.second); });
    // The comma drops printf's result, so the program exits with 1 when fewer than 30 of the 40
    // trips are left.
    if (trips.size() < 30) return std::printf("path.reachable: only %zu whole trips\n", trips.size()), 1;

    VeskBench::Rounds measured = VeskBench::Time(7, [&] {
        for (int r = 0; r < 5; ++r)
            for (auto& [a, b] : trips) benchmark::DoNotOptimize(finder.Reachable(a, b));
    });

    dtQueryFilter filter;
    // Matches the one-bit-per-area flags set in Flags::process; a polygon passes when its flag is
    // in the mask.
    filter.setIncludeFlags(static_cast<unsigned short>(finder.GroundAreaMask()));
    std::vector<dtPolyRef> polys(2048), refs(2048);
    std::vector<float> corners(3 * 2048);
    // Half extents: the search box reaches 1 m sideways and 2 m up and down from the point.
    const float ext[3] = {1, 2, 1};
    VeskBench::Rounds bare = VeskBench::Time(7, [&] {
        for (int r = 0; r < 5; ++r)
            for (auto& [a, b] : trips) {
                dtPolyRef from = 0, to = 0;
                Vector3 start, end;
                query->findNearestPoly(&a.x, ext, &filter, &from, &start.x);
                query->findNearestPoly(&b.x, ext, &filter, &to, &end.x);
                int count = 0, cornerCount = 0;
                dtStatus status = query->findPath(from, to, &start.x, &end.x, &filter, polys.data(), &count, 2048);
                query->findStraightPath(&start.x, &end.x, polys.data(), count, corners.data(), nullptr, refs.data(),
                                        &cornerCount, 2048);
                // A trip counts as whole only if the search was not cut short and its last polygon
                // is the one under the end point.
                benchmark::DoNotOptimize(!dtStatusDetail(status, DT_PARTIAL_RESULT) && polys[count - 1] == to);
            }
    });
    dtFreeNavMeshQuery(query);
    dtFreeTileCache(cache);
    dtFreeNavMesh(mesh);
    return VeskBench::Report("path.reachable", measured / bare, 1.5);
}
