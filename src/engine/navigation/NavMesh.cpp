/*
 * Answers position, path and ray queries over navigation data laid into the world, using a Detour
 * tile cache, mesh and query object for each piece of data. The public functions forward to one
 * shared NavWorld, which holds the placed data, the links and the obstacles. A query first brings
 * obstacle carving up to date, then works in each data's own space and turns the result back into
 * world space. Areas and links enter the mesh while a tile is built, so a new or removed link
 * means building its tile again. Nothing here takes a lock and some buffers are static, so calls
 * must come from one thread at a time.
 */
#include "engine/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavWorld.h"
#include "engine/navigation/TileCompressor.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace {

// Bounds both the polygon corridor and the corners of one walk. A longer corridor is cut off, and
// as its last polygon is then not the goal, Walk reports it as incomplete.
constexpr int MaxPathPolys = 2048;
constexpr int MaxQueryNodes = 4096;
// Counted for each tile cache, and in pieces: a wide obstacle uses up many. Once they run out
// Detour hands back no reference, and the piece is left out of the carving.
constexpr int MaxObstaclePieces = 8192;
// Detour looks for ground within this radius of a link's ends, so a link of width 0 still finds
// some.
constexpr float MinLinkRadius = 0.5f;
// The box around each end of a path or ray cast in which the mesh is looked for.
constexpr float EndSearchAcross = 1, EndSearchUp = 2;

// Detour allocates these objects through its own allocator, so they have to go back through the
// matching dtFree function and not through delete.
struct MeshFree {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    void operator()(dtTileCache* c) const { dtFreeTileCache(c); }
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// A link as added, with its ends already in world space. It belongs to no single data: each one
// turns the ends into its own space when it builds a tile.
struct LinkEntry {
    std::int32_t id;
    NavMeshLinkData data;
    Vector3 worldStart, worldEnd;
};

struct Placed;

/// Turns the layers' stored areas (one up) into polygon areas and flags, and lays the links that
/// start in a tile into it as it is built.
struct MeshProcess : dtTileCacheMeshProcess {
    Placed* placed = nullptr;
    // These are fields and not locals of process() because Detour is handed pointers into them and
    // reads them after process() has returned.
    std::vector<float> verts, rads;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas, dirs;
    std::vector<unsigned int> ids;

    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

// One piece of navigation data at its place in the world, with all that Detour needs to search it.
// It must keep its address, since process.placed points back to it and the query object holds on
// to the mesh.
struct Placed {
    std::int32_t id = 0;
    NavMeshLayout layout;
    Vector3 position, boundsMin, boundsMax;  // bounds in the data's own space
    Quaternion rotation, inverse;
    std::unique_ptr<dtNavMesh, MeshFree> mesh;
    std::unique_ptr<dtTileCache, MeshFree> cache;
    std::unique_ptr<dtNavMeshQuery, MeshFree> query;
    dtTileCacheAlloc alloc;
    MeshProcess process;

    /// The heights of each tile layer's cells, kept unpacked: polygons of a tile carry no detail,
    /// so a point found on one takes its height from the cell under it.
    struct HeightGrid {
        float minX, minY, minZ;
        int width, height;
        std::vector<unsigned char> cells;
    };
    // Keyed by tile x, tile y and layer, the same three numbers a built mesh tile carries in its
    // header, which is how Ground finds the grid of a polygon.
    std::map<std::tuple<int, int, int>, HeightGrid> heights;

    // Unpacks the layer a second time, apart from the tile cache, and copies out its heights. A
    // layer that does not unpack is skipped without an error here; Ground then finds no grid for
    // it and leaves points as Detour gave them.
    void KeepHeights(unsigned char* data, int size) {
        dtTileCacheLayer* layer = nullptr;
        if (dtStatusFailed(dtDecompressTileCacheLayer(&alloc, &Detail::TileCompressor(), data, size, &layer)) || !layer)
            return;
        const dtTileCacheLayerHeader& h = *layer->header;
        HeightGrid grid{
            h.bmin[0], h.bmin[1],
            h.bmin[2], h.width,
            h.height,  std::vector<unsigned char>(layer->heights, layer->heights + std::size_t{h.width} * h.height)};
        heights[{h.tx, h.ty, h.tlayer}] = std::move(grid);
        // The grid has its own copy of the cells by now, and the layer must go back to the
        // allocator it came from.
        dtFreeTileCacheLayer(&alloc, layer);
    }

    /// Puts a point found on a polygon at the height of the ground under it.
    void Ground(dtPolyRef ref, Vector3& p) const {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // A reference that no longer names a polygon leaves the point untouched.
        if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)) || !tile || !tile->header) return;
        // A link crosses open space, so the cells beneath it say nothing about its height.
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) return;
        auto it = heights.find({tile->header->x, tile->header->y, tile->header->layer});
        if (it == heights.end()) return;
        const HeightGrid& g = it->second;
        // Between the centres of the four nearest cells, so that the ground has no steps; a cell
        // without ground, or one a climb away from the rest, is left out.
        float fx = (p.x - g.minX) / layout.cellSize - 0.5f, fz = (p.z - g.minZ) / layout.cellSize - 0.5f;
        // Half a cell was taken off so that whole numbers fall on cell centres. With 0.25 m cells
        // and a point 1 m past minX, fx is 1 / 0.25 - 0.5 = 3.5: x0 is 3, tx is 0.5, and cells 3
        // and 4 count equally. At the very edge x0 becomes -1, which cell() clamps back to 0.
        int x0 = static_cast<int>(std::floor(fx)), z0 = static_cast<int>(std::floor(fz));
        float tx = std::clamp(fx - static_cast<float>(x0), 0.0f, 1.0f),
              tz = std::clamp(fz - static_cast<float>(z0), 0.0f, 1.0f);
        auto cell = [&g](int x, int z) {
            x = std::clamp(x, 0, g.width - 1);
            z = std::clamp(z, 0, g.height - 1);
            return g
                .cells[static_cast<std::size_t>(x) + static_cast<std::size_t>(z) * static_cast<std::size_t>(g.width)];
        };
        unsigned char h[4];
        float w[4];
        int reference = -1;
        // Bit 0 of i picks the column and bit 1 the row, and the four weights add up to 1. The
        // reference is the heaviest cell that has ground; 0xff marks one without.
        for (int i = 0; i < 4; ++i) {
            int dx = i & 1, dz = i >> 1;
            h[i] = cell(x0 + dx, z0 + dz);
            w[i] = (dx ? tx : 1 - tx) * (dz ? tz : 1 - tz);
            if (h[i] != 0xff && (reference < 0 || w[i] > w[reference])) reference = i;
        }
        if (reference < 0) return;
        const float climbCells = layout.agentClimb / layout.cellHeight;
        float sum = 0, weights = 0;
        // With a climb of 0.5 m and cells 0.25 m high, climbCells is 2. For heights 10, 10, 11 and
        // 20 of equal weight the reference is 10, so 20 drops out as another level and the rest
        // average 31 / 3, about 10.33. Dividing by the weights that were kept makes up for the
        // cell left out.
        for (int i = 0; i < 4; ++i) {
            if (h[i] == 0xff || std::abs(static_cast<float>(h[i]) - static_cast<float>(h[reference])) > climbCells)
                continue;
            sum += w[i] * static_cast<float>(h[i]);
            weights += w[i];
        }
        const unsigned char nearest = h[reference];
        // The weights can add up to 0 when the only cell with ground lies exactly a whole cell
        // away; the reference height then stands in, which also avoids a division by zero.
        float y = g.minY + (weights > 0 ? sum / weights : static_cast<float>(nearest)) * layout.cellHeight;
        // A height further off than this does not describe the surface the polygon was found on,
        // so the polygon's own height is kept.
        if (std::abs(y - p.y) <= layout.agentClimb + layout.cellHeight) p.y = y;
    }

    // Undoes ToWorld in reverse order, first the position and then the rotation. Placement has no
    // scale, so a distance measured in local space is also the distance in the world.
    Vector3 ToLocal(Vector3 p) const { return inverse * (p - position); }
    Vector3 ToWorld(Vector3 p) const { return rotation * p + position; }
    float Yaw() const { return rotation.eulerAngles().y; }

    // Detour's update() rebuilds at most one tile per call, so it is called until it reports that
    // nothing is left. The guard ends the loop after 1,048,576 turns at the latest, and a failed
    // update ends it at once.
    void Flush() {
        bool upToDate = false;
        for (int guard = 0; !upToDate && guard < 1 << 20; ++guard)
            if (dtStatusFailed(cache->update(0, mesh.get(), &upToDate))) break;
    }
    // Fails for a point outside the tile grid and leaves tx and ty alone. With tiles 10 m wide, a
    // point 25 m past the origin is in tile 2, and one 0.1 m before it gives -1 and is refused.
    // The range is tested on the floats, in a form that NaN also fails, because casting a value
    // that does not fit an int is undefined.
    bool TileOf(Vector3 local, int& tx, int& ty) const {
        float tw = layout.tileWorldSize();
        float fx = std::floor((local.x - layout.origin.x) / tw), fz = std::floor((local.z - layout.origin.z) / tw);
        if (!(fx >= 0 && fx < static_cast<float>(layout.tilesX) && fz >= 0 && fz < static_cast<float>(layout.tilesZ)))
            return false;
        tx = static_cast<int>(fx);
        ty = static_cast<int>(fz);
        return true;
    }
    /// The distance from a local point to the data's bounds.
    float Reach(Vector3 local) const {
        // Clamping the point into the box gives the box's nearest point, so a point inside has a
        // reach of 0.
        return Vector3::Distance(local, Vector3::Max(boundsMin, Vector3::Min(boundsMax, local)));
    }
};

// What is remembered of an obstacle between two calls of Sync. Dirty means that the mesh does not
// yet show the obstacle as it should; it stays set while a moving obstacle waits to come to rest.
// The pieces are kept by instance because an obstacle reference means something only to the tile
// cache that gave it out.
struct ObstacleState {
    Matrix4x4 seenAt;  // the placement last looked at
    std::uint32_t seenVersion = 0;
    double movedAt = 0;
    bool carved = false, seen = false, dirty = true;
    Vector3 carvedAt;
    std::map<std::int32_t, std::vector<dtObstacleRef>> pieces;  // by instance
};

// Bit n of the mask lets area n through, matching the flag 1 << area that MeshProcess gives each
// polygon: a mask of 5 admits areas 0 and 2. Only the low 16 bits count, as Detour's flags are 16
// bits wide, and a mask of 0 admits nothing. Area costs stay at Detour's default of 1.
dtQueryFilter FilterFor(std::int32_t areaMask) {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(static_cast<std::uint32_t>(areaMask) & 0xffffu));
    filter.setExcludeFlags(0);
    return filter;
}

/// The slack of a point read back from the mesh: it must count as on the mesh however far from the
/// origin it lies, even after the round trip through the data's placement.
float Slack(Vector3 p) {
    // Scales with the largest coordinate, as float rounding does: about 0.0005 m at 1000 m from
    // the origin. The floor of 1 keeps it above zero near the origin.
    float m = std::max({1.0f, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    return 4 * FLT_EPSILON * m;
}

/// The polygon nearest to a point among those a box touches, by straight distance.
struct Closest : dtPolyQuery {
    Closest(const dtNavMeshQuery& q, Vector3 p) : query(q), from(p) {}
    // Detour hands over the polygons in batches, so the best so far lives in the fields from call
    // to call. Straight distance is used here because findNearestPoly favours a polygon directly
    // above or below the point, which need not be the closest one.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            Vector3 c;
            // Passing the address of x as Detour's float[3] relies on Vector3 holding x, y and z
            // next to each other, as do the other Detour calls here.
            if (dtStatusFailed(query.closestPointOnPoly(refs[i], &from.x, &c.x, nullptr))) continue;
            float d = (c - from).sqrMagnitude();
            if (d < bestSq) {
                bestSq = d;
                ref = refs[i];
                point = c;
            }
        }
    }
    const dtNavMeshQuery& query;
    Vector3 from, point;
    float bestSq = FLT_MAX;
    dtPolyRef ref = 0;
};

/// Points beyond this many metres from the origin, or not numbers at all, are never on the mesh:
/// the grid arithmetic stays within its integers.
bool Usable(Vector3 p) {
    constexpr float Limit = 1e7f;
    return std::abs(p.x) < Limit && std::abs(p.y) < Limit && std::abs(p.z) < Limit;
}

// The single owner of everything navigation queries look at. Instances are kept in the order they
// were added, and that order matters: Path and Ray answer from the first data that fits, while
// Sample compares all of them.
class NavWorld {
public:
    static NavWorld& Instance() {
        static NavWorld world;
        return world;
    }

    // The index is the area number, and so also the bit number in an area mask. An empty name
    // marks an area not yet named.
    std::vector<std::string> areaNames{"Walkable", "Not Walkable", "Jump"};

    // Builds the data completely before it joins _instances, so a throw on the way leaves no
    // half-built instance behind; the area names merged at the start do stay. Links that already
    // exist are laid into the tiles as these are built.
    NavMeshDataInstance Add(NavMeshData* data, Vector3 position, Quaternion rotation) {
        if (!data) throw ArgumentError("no navigation data to add");
        const NavMeshContent& content = data->content();
        MergeAreaNames(content.areaNames);

        auto inst = std::make_unique<Placed>();
        inst->id = ++_lastId;
        inst->layout = content.layout;
        inst->position = position;
        // A unit rotation keeps lengths, which the distances measured in local space depend on.
        inst->rotation = Quaternion(glm::normalize(rotation.glm()));
        inst->inverse = Quaternion::Inverse(inst->rotation);
        inst->process.placed = inst.get();
        const NavMeshLayout& l = content.layout;
        const float tw = l.tileWorldSize();
        Vector3 half = content.boundsSize * 0.5f;
        // The box covers both the tile grid and the baked bounds, with an agent's height to spare
        // above and below. Sample skips data by this box, so it must not be smaller than the mesh.
        inst->boundsMin = Vector3::Min(l.origin, content.boundsCenter - half) - Vector3(0, l.agentHeight, 0);
        inst->boundsMax =
            Vector3::Max(l.origin + Vector3(tw * static_cast<float>(l.tilesX), 0, tw * static_cast<float>(l.tilesZ)),
                         content.boundsCenter + half) +
            Vector3(0, l.agentHeight, 0);

        dtTileCacheParams tcp{};
        dtVcopy(tcp.orig, &l.origin.x);
        tcp.cs = l.cellSize;
        tcp.ch = l.cellHeight;
        tcp.width = tcp.height = l.tileSize;
        tcp.walkableHeight = l.agentHeight;
        tcp.walkableRadius = l.agentRadius;
        tcp.walkableClimb = l.agentClimb;
        tcp.maxSimplificationError = l.maxSimplificationError;
        // One slot for each layer, and at least one, so that data without layers still gets a
        // working cache.
        tcp.maxTiles = std::max<int>(1, static_cast<int>(content.layers.size()));
        tcp.maxObstacles = MaxObstaclePieces;
        inst->cache.reset(dtAllocTileCache());
        if (!inst->cache ||
            dtStatusFailed(inst->cache->init(&tcp, &inst->alloc, &Detail::TileCompressor(), &inst->process)))
            throw DataError("navigation data does not fit a tile cache");

        dtNavMeshParams nmp{};
        dtVcopy(nmp.orig, &l.origin.x);
        nmp.tileWidth = nmp.tileHeight = tw;
        nmp.maxTiles = tcp.maxTiles;
        // A polygon reference packs tile, polygon and salt into one number, and of 32 bits Detour
        // wants at least 10 for the salt. That leaves 22 to share: 100 layers round up to 128 and
        // take 7 bits, leaving 15, or 32768 polygons a tile. The limit of 14 tile bits leaves at
        // least 8 for polygons and keeps the unsigned subtraction from wrapping.
        unsigned tileBits = dtIlog2(dtNextPow2(static_cast<unsigned>(nmp.maxTiles)));
        if (tileBits > 14) throw DataError("navigation data has too many tile layers");
        nmp.maxPolys = 1 << std::min(16u, 22 - tileBits);
        inst->mesh.reset(dtAllocNavMesh());
        if (!inst->mesh || dtStatusFailed(inst->mesh->init(&nmp)))
            throw DataError("navigation data does not fit a navigation mesh");
        inst->query.reset(dtAllocNavMeshQuery());
        if (!inst->query || dtStatusFailed(inst->query->init(inst->mesh.get(), MaxQueryNodes)))
            throw Error("navigation queries could not be set up");

        for (const Bytes& layer : content.layers) {
            // The cache frees the layer itself, as DT_COMPRESSEDTILE_FREE_DATA tells it to, so it
            // needs a copy of its own that comes from dtAlloc.
            auto* copy = static_cast<unsigned char*>(dtAlloc(layer.size(), DT_ALLOC_PERM));
            std::copy(layer.begin(), layer.end(), copy);
            inst->KeepHeights(copy, static_cast<int>(layer.size()));
            if (dtStatusFailed(
                    inst->cache->addTile(copy, static_cast<int>(layer.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                // A refused layer was not taken over by the cache, so the copy is still ours to
                // free.
                dtFree(copy);
                throw DataError("navigation data holds a tile layer twice");
            }
        }
        // Each call builds all layers at one grid position and runs MeshProcess on them, which is
        // why process.placed was set before this point.
        for (int ty = 0; ty < l.tilesZ; ++ty)
            for (int tx = 0; tx < l.tilesX; ++tx)
                if (dtStatusFailed(inst->cache->buildNavMeshTilesAt(tx, ty, inst->mesh.get())))
                    throw DataError("navigation data holds a tile that does not build");

        NavMeshDataInstance handle{inst->id};
        _instances.push_back(std::move(inst));
        // Obstacles carved earlier have no pieces in the new data, so the next Sync has to carve
        // them again.
        for (auto& [obstacle, state] : _obstacles) state.dirty = true;
        return handle;
    }

    // The references to obstacle pieces are simply dropped, because the tile cache they belong to
    // goes away with the instance. Links stay, as they belong to the world. An unknown id changes
    // nothing.
    void Remove(std::int32_t id) {
        std::erase_if(_instances, [id](const auto& i) { return i->id == id; });
        for (auto& [obstacle, state] : _obstacles) state.pieces.erase(id);
    }
    bool Has(std::int32_t id) const {
        return std::any_of(_instances.begin(), _instances.end(), [id](const auto& i) { return i->id == id; });
    }

    NavMeshLinkInstance AddLink(const NavMeshLinkData& link, Vector3 position, Quaternion rotation) {
        LinkEntry entry{++_lastId, link, position + rotation * link.startPosition,
                        position + rotation * link.endPosition};
        // The link must be in the list before the rebuild, since MeshProcess reads the list to
        // decide what goes into the tile.
        _links.push_back(entry);
        RebuildAround(entry);
        return {entry.id};
    }
    void RemoveLink(std::int32_t id) {
        auto it = std::find_if(_links.begin(), _links.end(), [id](const LinkEntry& l) { return l.id == id; });
        if (it == _links.end()) return;
        // A copy, because erasing invalidates the iterator and the rebuild needs the link's start.
        // The link is erased first so that the new tile comes out without it.
        LinkEntry gone = *it;
        _links.erase(it);
        RebuildAround(gone);
    }
    bool HasLink(std::int32_t id) const {
        return std::any_of(_links.begin(), _links.end(), [id](const LinkEntry& l) { return l.id == id; });
    }
    const std::vector<LinkEntry>& links() const { return _links; }

    void Watch(NavMeshObstacle* o) {
        // Obstacles are followed every frame too, not only when asked, so that the time an obstacle
        // has stood still is counted from when it stopped.
        if (!_hooked) {
            _hooked = true;
            FrameLoop::Instance().AddHook(Stage::EndOfFrame, Delegate<void()>::FromLambda([this] {
                                              if (!_obstacles.empty()) Sync();
                                          }));
        }
        // An obstacle that is already watched keeps its state. The map holds plain pointers that
        // Sync follows, so an obstacle must be forgotten before it is destroyed.
        _obstacles.try_emplace(o);
    }
    void Forget(NavMeshObstacle* o) {
        auto it = _obstacles.find(o);
        if (it == _obstacles.end()) return;
        // This asks the caches to remove the pieces; the mesh has closed the holes by the end of
        // the next Sync.
        Uncarve(it->second);
        _obstacles.erase(it);
    }

    /// Brings every obstacle's carving in line with its object, then lets the tile caches catch up.
    void Sync() {
        double now = Clock::Instance().time();
        for (auto& [obstacle, state] : _obstacles) SyncObstacle(*obstacle, state, now);
        // Flushing after all obstacles have made their requests lets a tile that several of them
        // touch be rebuilt once for them together.
        for (auto& inst : _instances) inst->Flush();
    }

    bool Sample(Vector3 point, NavMeshHit& hit, float maxDistance, std::int32_t mask) {
        hit = {};
        // Written so that NaN fails as well as a negative distance. Zero is allowed, for asking
        // whether a point is on the mesh; the slack added below makes up for rounding.
        if (!(maxDistance >= 0) || !Usable(point)) return false;
        Sync();
        dtQueryFilter filter = FilterFor(mask);
        float best = FLT_MAX;
        for (auto& inst : _instances) {
            Vector3 local = inst->ToLocal(point);
            float reach = maxDistance + Slack(point);
            if (inst->Reach(local) > reach) continue;
            // Only the part of the search box that overlaps the data is visited, however far it reaches.
            Vector3 lo = Vector3::Max(local - Vector3(reach, reach, reach), inst->boundsMin);
            Vector3 hi = Vector3::Min(local + Vector3(reach, reach, reach), inst->boundsMax);
            // Detour wants a centre and half sizes. A search from -5 to 5 over data that spans 0
            // to 20 becomes 0 to 5, so centre and half size are both 2.5. An infinite maxDistance
            // works too, as the cut leaves just the data's bounds.
            Vector3 center = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
            Closest closest(*inst->query, local);
            if (dtStatusFailed(inst->query->queryPolygons(&center.x, &half.x, &filter, &closest)) || !closest.ref)
                continue;
            Vector3 found = closest.point;
            inst->Ground(closest.ref, found);
            // Ground may have moved the point up or down, so the distance is measured again before
            // it is held against the reach. On a tie the data added first wins.
            float distance = Vector3::Distance(local, found);
            if (distance > reach || distance >= best) continue;
            best = distance;
            hit.position = inst->ToWorld(found);
            hit.distance = distance;
            hit.mask = AreaBit(*inst, closest.ref);
            hit.hit = true;
        }
        return hit.hit;
    }

    /// One walk over the mesh between two local points, as local corners.
    struct Leg {
        std::vector<Vector3> corners;
        bool complete = false;
    };
    // Finds the corridor of polygons with findPath, then pulls it straight into corners with
    // findStraightPath. The result is empty when either end has no mesh near it or Detour fails.
    // When the goal cannot be reached it is a leg with complete set to false, which ends as near
    // to the goal as the corridor gets.
    static std::optional<Leg> Walk(Placed& inst, Vector3 from, Vector3 to, const dtQueryFilter& filter) {
        dtPolyRef startRef = 0, endRef = 0;
        Vector3 start, end;
        if (!Nearest(inst, from, filter, startRef, start) || !Nearest(inst, to, filter, endRef, end))
            return std::nullopt;
        // Reused from walk to walk: a path query is cheap next to allocating its buffers.
        static std::vector<dtPolyRef> polys(MaxPathPolys), refs(MaxPathPolys);
        static std::vector<float> points(std::size_t{3} * MaxPathPolys);
        int count = 0;
        dtStatus status =
            inst.query->findPath(startRef, endRef, &start.x, &end.x, &filter, polys.data(), &count, MaxPathPolys);
        if (dtStatusFailed(status) || count == 0) return std::nullopt;
        const dtPolyRef last = polys[static_cast<std::size_t>(count) - 1];
        Leg leg;
        // Both tests are needed: a search that found the goal but had its corridor cut to the
        // buffer is not flagged as partial, yet its last polygon is not the goal's.
        leg.complete = !dtStatusDetail(status, DT_PARTIAL_RESULT) && last == endRef;
        if (!leg.complete) {
            inst.query->closestPointOnPoly(last, &to.x, &end.x, nullptr);
            inst.Ground(last, end);
        }
        int corners = 0;
        if (dtStatusFailed(inst.query->findStraightPath(&start.x, &end.x, polys.data(), count, points.data(), nullptr,
                                                        refs.data(), &corners, MaxPathPolys)))
            return std::nullopt;
        for (int i = 0; i < corners; ++i) {
            const std::size_t at = 3 * static_cast<std::size_t>(i);
            Vector3 corner(points[at], points[at + 1], points[at + 2]);
            // The first and last corner were put on the ground before. The ones between lie on
            // polygon edges, whose heights are coarser than the cells.
            if (i > 0 && i < corners - 1 && refs[static_cast<std::size_t>(i)])
                inst.Ground(refs[static_cast<std::size_t>(i)], corner);
            leg.corners.push_back(corner);
        }
        return leg;
    }

    static float LengthOf(const std::vector<Vector3>& corners) {
        float length = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
        return length;
    }

    /// Whether a link is too long for the mesh itself to take: its ends more than a tile apart.
    static bool IsLong(const Placed& inst, const LinkEntry& link) {
        int ax = 0, az = 0, bx = 0, bz = 0;
        // Detour joins a link only to its own tile or a neighbouring one: from tile 2 to 3 is
        // fine, from 2 to 4 is long. A link with an end outside the grid does not count as long.
        if (!inst.TileOf(inst.ToLocal(link.worldStart), ax, az) || !inst.TileOf(inst.ToLocal(link.worldEnd), bx, bz))
            return false;
        return std::abs(ax - bx) > 1 || std::abs(az - bz) > 1;
    }

    /// A complete way over long links, each taken whole between walks: the shortest by length,
    /// found among the places where the links come down.
    std::optional<std::vector<Vector3>> OverLongLinks(Placed& inst, Vector3 from, Vector3 to,
                                                      const dtQueryFilter& filter, std::uint32_t mask) {
        struct Hop {
            Vector3 entry, exit;
        };
        std::vector<Hop> hops;
        for (const LinkEntry& link : _links) {
            // The area is clamped to 0 to 15 just as MeshProcess does it, so one mask treats short
            // and long links alike. A two-way link becomes two hops, one for each direction.
            if (!IsLong(inst, link) || !(mask >> std::clamp(link.data.area, 0, 15) & 1u)) continue;
            Vector3 a = inst.ToLocal(link.worldStart), b = inst.ToLocal(link.worldEnd);
            hops.push_back({a, b});
            if (link.data.bidirectional) hops.push_back({b, a});
        }
        if (hops.empty()) return std::nullopt;
        // Places: 0 is the start, 1 + h the exit of hop h. Settled nearest first.
        const std::size_t n = hops.size() + 1;
        std::vector<float> cost(n, FLT_MAX);
        std::vector<std::vector<Vector3>> way(n);
        std::vector<bool> settled(n, false);
        dtPolyRef startRef = 0;
        Vector3 start;
        if (!Nearest(inst, from, filter, startRef, start)) return std::nullopt;
        cost[0] = 0;
        way[0] = {start};
        float bestGoal = FLT_MAX;
        std::vector<Vector3> best;
        // Dijkstra's search, with walks over the mesh as its edges. Three two-way links give 6
        // hops and 7 places, and so at most 28 walks, because a settled place is not walked to
        // again.
        for (;;) {
            std::size_t at = n;
            for (std::size_t i = 0; i < n; ++i)
                if (!settled[i] && cost[i] < FLT_MAX && (at == n || cost[i] < cost[at])) at = i;
            // Costs are never negative, so once the cheapest open place costs as much as the best
            // complete way, no later one can beat it.
            if (at == n || cost[at] >= bestGoal) break;
            settled[at] = true;
            Vector3 here = at == 0 ? from : hops[at - 1].exit;
            if (auto leg = Walk(inst, here, to, filter); leg && leg->complete) {
                float c = cost[at] + LengthOf(leg->corners);
                if (c < bestGoal) {
                    bestGoal = c;
                    best = way[at];
                    // The first corner of a leg repeats the place the way already ends at, so it
                    // is left out.
                    best.insert(best.end(), leg->corners.begin() + 1, leg->corners.end());
                }
            }
            for (std::size_t h = 0; h < hops.size(); ++h) {
                if (settled[h + 1]) continue;
                auto leg = Walk(inst, here, hops[h].entry, filter);
                if (!leg || !leg->complete) continue;
                // A link counts by its straight length: 10 m of walking to its entry, a 30 m link
                // and 5 m on to the goal make 45 m.
                float c = cost[at] + LengthOf(leg->corners) + Vector3::Distance(hops[h].entry, hops[h].exit);
                if (c >= cost[h + 1]) continue;
                cost[h + 1] = c;
                way[h + 1] = way[at];
                way[h + 1].insert(way[h + 1].end(), leg->corners.begin() + 1, leg->corners.end());
                way[h + 1].push_back(hops[h].exit);
            }
        }
        if (best.empty()) return std::nullopt;
        return best;
    }

    // The first data with mesh near both ends answers, even if only with a partial path; a path
    // does not pass from one data to another. With no such data the path stays cleared and the
    // result is false.
    bool Path(Vector3 from, Vector3 to, std::int32_t mask, NavMeshPath& path) {
        path.ClearCorners();
        if (!Usable(from) || !Usable(to)) return false;
        Sync();
        dtQueryFilter filter = FilterFor(mask);
        for (auto& inst : _instances) {
            Vector3 ls = inst->ToLocal(from), le = inst->ToLocal(to);
            std::optional<Leg> leg = Walk(*inst, ls, le, filter);
            if (!leg) continue;
            // Long links are tried only when the mesh alone does not reach the goal, so a complete
            // walk is kept even where a long link would be shorter. If they do not help, the
            // partial walk stands.
            if (!leg->complete)
                if (auto linked = OverLongLinks(*inst, ls, le, filter, static_cast<std::uint32_t>(mask))) {
                    leg->corners = std::move(*linked);
                    leg->complete = true;
                }
            for (Vector3 corner : leg->corners) path.mutableCorners().push_back(inst->ToWorld(corner));
            path.set_status(leg->complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial);
            return true;
        }
        return false;
    }

    bool Ray(Vector3 from, Vector3 to, NavMeshHit& hit, std::int32_t mask) {
        // The answer when no data has mesh near the start: blocked on the spot. The same holds for
        // points that are not usable.
        hit = {from, 0, 0, true};
        if (!Usable(from) || !Usable(to)) return true;
        Sync();
        dtQueryFilter filter = FilterFor(mask);
        for (auto& inst : _instances) {
            Vector3 ls = inst->ToLocal(from), le = inst->ToLocal(to);
            dtPolyRef startRef = 0;
            Vector3 start;
            if (!Nearest(*inst, ls, filter, startRef, start)) continue;
            static std::vector<dtPolyRef> polys(MaxPathPolys);
            dtRaycastHit rh{};
            rh.path = polys.data();
            rh.maxPath = MaxPathPolys;
            if (dtStatusFailed(inst->query->raycast(startRef, &start.x, &le.x, &filter, 0, &rh))) continue;
            // Detour leaves t at FLT_MAX when the ray arrives; otherwise t is the fraction
            // covered. From x = 2 towards x = 10 with t = 0.25, the ray stops at x = 4.
            bool blocked = rh.t != FLT_MAX;
            Vector3 at = blocked ? start + (le - start) * rh.t : le;
            dtPolyRef last = rh.pathCount > 0 ? polys[static_cast<std::size_t>(rh.pathCount) - 1] : startRef;
            // Detour casts the ray in the ground plane only, so the height on the straight line
            // may be well off the mesh. It is taken from the polygon first, which brings it close
            // enough for Ground to accept the cells' height.
            float h = at.y;
            if (dtStatusSucceed(inst->query->getPolyHeight(last, &at.x, &h))) at.y = h;
            inst->Ground(last, at);
            hit.position = inst->ToWorld(at);
            hit.distance = Vector3::Distance(start, at);
            hit.mask = AreaBit(*inst, last);
            hit.hit = blocked;
            return blocked;
        }
        return true;
    }

    // Compares all names before it changes any, so a clash throws with the list untouched. An
    // empty name agrees with anything: data naming areas "Walkable", "" and "Mud" fits a list that
    // ends after "Walkable", and adds "Mud" as area 2.
    void MergeAreaNames(const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size() && i < areaNames.size(); ++i)
            if (!names[i].empty() && !areaNames[i].empty() && names[i] != areaNames[i])
                throw DataError("navigation data names area " + std::to_string(i) + " \"" + names[i] +
                                "\" where the system has \"" + areaNames[i] + "\"");
        if (names.size() > areaNames.size()) areaNames.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            if (areaNames[i].empty()) areaNames[i] = names[i];
    }

private:
    static std::int32_t AreaBit(const Placed& inst, dtPolyRef ref) {
        unsigned char area = 0;
        if (dtStatusFailed(inst.mesh->getPolyArea(ref, &area))) return 0;
        // The same bit that an area mask uses; masking with 31 keeps the shift within the integer.
        return static_cast<std::int32_t>(1u << (area & 31));
    }

    static bool Nearest(const Placed& inst, Vector3 local, const dtQueryFilter& filter, dtPolyRef& ref,
                        Vector3& found) {
        float ext[3] = {EndSearchAcross, EndSearchUp, EndSearchAcross};
        ref = 0;
        // Detour also reports success when the box holds no polygon, and then leaves the reference
        // at 0, so both are checked. The box reaches 1 m to each side and 2 m up and down.
        if (dtStatusFailed(inst.query->findNearestPoly(&local.x, ext, &filter, &ref, &found.x)) || !ref) return false;
        inst.Ground(ref, found);
        return true;
    }

    /// Rebuilds the tile where a link starts, in every data that holds it.
    void RebuildAround(const LinkEntry& link) {
        for (auto& inst : _instances) {
            int tx = 0, ty = 0;
            if (!inst->TileOf(inst->ToLocal(link.worldStart), tx, ty)) continue;
            // Waiting obstacle requests are worked off first, so that the tile is built with them
            // applied.
            inst->Flush();
            inst->cache->buildNavMeshTilesAt(tx, ty, inst->mesh.get());
        }
    }

    void Uncarve(ObstacleState& state) {
        for (auto& [id, refs] : state.pieces) {
            auto inst =
                std::find_if(_instances.begin(), _instances.end(), [id = id](const auto& i) { return i->id == id; });
            // The data may have been removed since, and its pieces with it.
            if (inst == _instances.end()) continue;
            for (dtObstacleRef ref : refs) Retry(**inst, [&] { return (*inst)->cache->removeObstacle(ref); });
        }
        state.pieces.clear();
        state.carved = false;
    }

    /// A tile cache takes only so many requests between updates: when it is full, catch up and retry.
    template <class Call>
    static void Retry(Placed& inst, Call&& call) {
        // The flush empties the request queue, so the second call has room. Other failures, such
        // as no obstacle slots left, are not tried again; callers see them by the reference still
        // being 0.
        dtStatus s = call();
        if (dtStatusFailed(s) && dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) {
            inst.Flush();
            call();
        }
    }

    // Decides in three steps: whether the obstacle should carve at all, whether it has changed
    // enough to matter, and whether it has rested long enough to be carved anew.
    void SyncObstacle(NavMeshObstacle& o, ObstacleState& state, double now) {
        bool wanted = o.carving() && o.isActiveAndEnabled();
        if (!wanted) {
            if (state.carved) Uncarve(state);
            // When it is switched on again it then counts as new, and its resting time starts
            // over.
            state.seen = false;
            return;
        }
        const Matrix4x4& m = o.transform()->localToWorldMatrix();
        if (!state.seen || !(m.m == state.seenAt.m) || state.seenVersion != o.version()) {
            bool shapeChanged = !state.seen || state.seenVersion != o.version();
            Vector3 at = m.MultiplyPoint3x4(o.center());
            // Cutting the matrix to 3x3 drops the position, so this sees changes of rotation and
            // scale only.
            bool turned = !(glm::mat3(m.m) == glm::mat3(state.seenAt.m));
            // Distance is measured from where the hole was carved and not from the last frame, so
            // slow drift adds up. With a threshold of 0.1 m and 0.04 m a frame, the third frame,
            // at 0.12 m, counts as a move.
            bool moved = !state.carved || shapeChanged || turned ||
                         Vector3::Distance(at, state.carvedAt) > o.carvingMoveThreshold();
            state.seen = true;
            state.seenAt = m;
            state.seenVersion = o.version();
            if (moved) {
                state.movedAt = now;
                state.dirty = true;
                // An obstacle that carves only at rest gives its hole back as soon as it moves.
                // With carved now false, every further change counts as a move and restarts the
                // wait.
                if (o.carveOnlyStationary() && o.carvingTimeToStationary() > 0 && state.carved) Uncarve(state);
            }
        }
        if (!state.dirty) return;
        // Moved at 10.0 s with a time of 0.5 s, it is carved by the first Sync at or after 10.5 s.
        // Until then dirty stays set, so each Sync asks again.
        if (o.carveOnlyStationary() && now - state.movedAt < o.carvingTimeToStationary()) return;
        Uncarve(state);
        Carve(o, state);
        state.dirty = false;
    }

    // Cuts the obstacle into each data as upright shapes. Only the turn about the vertical axis is
    // used, as that is the one rotation a Detour box obstacle takes, and a mirrored scale counts
    // as its positive size.
    void Carve(NavMeshObstacle& o, ObstacleState& state) {
        const Transform* t = o.transform();
        Vector3 scale = t->lossyScale();
        scale = {std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
        Vector3 center = t->TransformPoint(o.center());
        float yaw = t->eulerAngles().y;
        for (auto& inst : _instances) {
            const NavMeshLayout& l = inst->layout;
            // Pieces small enough to touch at most two tiles each way, however they are turned.
            const float piece = l.tileWorldSize() * 0.95f / std::sqrt(2.0f);
            Vector3 local = inst->ToLocal(center);
            auto& refs = state.pieces[inst->id];
            auto add = [&](Vector3 c, Vector3 half, float degrees) {
                dtObstacleRef ref = 0;
                Retry(*inst,
                      [&] { return inst->cache->addBoxObstacle(&c.x, &half.x, degrees * Mathf::Deg2Rad, &ref); });
                if (ref) refs.push_back(ref);
            };
            if (o.shape() == NavMeshObstacleShape::Box) {
                Vector3 half = Vector3::Scale(o.size(), scale) * 0.5f;
                // The hole grows by the agent's radius sideways, so that an agent's centre keeps
                // that far from the obstacle. Half a climb more half-height, with the centre half
                // a climb lower, moves only the underside: a box from 0 to 2 m with a climb of 0.4
                // m becomes -0.4 to 2 m.
                half = {half.x + l.agentRadius, half.y + l.agentClimb * 0.5f, half.z + l.agentRadius};
                local.y -= l.agentClimb * 0.5f;
                float degrees = yaw - inst->Yaw();
                Quaternion turn = Quaternion::Euler(0, degrees, 0);
                // With 10 m tiles a piece is at most 10 * 0.95 / 1.414, about 6.72 m. A box 20 m
                // wide needs ceil(2.98) = 3 parts of 6.67 m, with centres at -6.67, 0 and 6.67 m
                // before they are turned with the box.
                int nx = std::max(1, static_cast<int>(std::ceil(2 * half.x / piece)));
                int nz = std::max(1, static_cast<int>(std::ceil(2 * half.z / piece)));
                Vector3 part(half.x / static_cast<float>(nx), half.y, half.z / static_cast<float>(nz));
                for (int i = 0; i < nx; ++i)
                    for (int k = 0; k < nz; ++k) {
                        Vector3 offset(-half.x + part.x * static_cast<float>(2 * i + 1), 0,
                                       -half.z + part.z * static_cast<float>(2 * k + 1));
                        add(local + turn * offset, part, degrees);
                    }
                continue;
            }
            // A cylinder stays round under uneven scale by taking the larger of the two horizontal
            // factors. As with the box, it reaches one climb deeper while its top stays where it
            // was.
            float radius = o.radius() * std::max(scale.x, scale.z) + l.agentRadius;
            float height = o.height() * scale.y + l.agentClimb;
            Vector3 bottom(local.x, local.y - o.height() * scale.y * 0.5f - l.agentClimb, local.z);
            if (2 * radius <= piece) {
                dtObstacleRef ref = 0;
                Retry(*inst, [&] { return inst->cache->addObstacle(&bottom.x, radius, height, &ref); });
                if (ref) refs.push_back(ref);
                continue;
            }
            // A wide cylinder as boxes: each square of a fine grid, cut to the circle's extent within it.
            int n = std::max(8, static_cast<int>(std::ceil(2 * radius / piece)));
            // The grid has at least 8 squares a side to follow the curve: a radius of 10 m would
            // need only 3 for the size limit, but gets 8 of 2.5 m.
            float cell = 2 * radius / static_cast<float>(n);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < n; ++k) {
                    float x0 = -radius + cell * static_cast<float>(i), x1 = x0 + cell;
                    float z0 = -radius + cell * static_cast<float>(k), z1 = z0 + cell;
                    // The distance from 0 to the nearest point of an interval: 2 for 2 to 4, also
                    // 2 for -4 to -2, and 0 when the interval spans 0.
                    auto nearest = [](float a, float b) { return a > 0 ? a : (b < 0 ? -b : 0.0f); };
                    float dx = nearest(x0, x1), dz = nearest(z0, z1);
                    // The square's nearest point is already outside the circle. For radius 10 the
                    // corner square has dx = dz = 7.5, and 112.5 is more than 100.
                    if (dx * dx + dz * dz >= radius * radius) continue;
                    // The square next to that corner has dx = 7.5 and dz = 5, so hz is about 6.61
                    // and hx about 8.66. Its x range of -10 to -7.5 shrinks to -8.66 to -7.5, and
                    // its z range of -7.5 to -5 to -6.61 to -5.
                    float hz = std::sqrt(radius * radius - dx * dx), hx = std::sqrt(radius * radius - dz * dz);
                    float cx0 = std::max(x0, -hx), cx1 = std::min(x1, hx);
                    float cz0 = std::max(z0, -hz), cz1 = std::min(z1, hz);
                    Vector3 c(local.x + (cx0 + cx1) / 2, bottom.y + height / 2, local.z + (cz0 + cz1) / 2);
                    add(c, {(cx1 - cx0) / 2, height / 2, (cz1 - cz0) / 2}, 0);
                }
        }
        state.carved = true;
        // Kept in world space, as the move threshold is measured there.
        state.carvedAt = center;
    }

    std::vector<std::unique_ptr<Placed>> _instances;
    std::vector<LinkEntry> _links;
    std::map<NavMeshObstacle*, ObstacleState> _obstacles;
    bool _hooked = false;
    // Data and links draw ids from the same counter. The first id is 1, which leaves 0 for a
    // handle to nothing.
    std::int32_t _lastId = 0;
};

// Detour calls this for each tile layer, after its polygons are made and before the mesh tile is
// put together.
void MeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        unsigned char stored = polyAreas[i];
        // A stored 3 becomes area 2 with flag 4. Values outside 1 to 16 fall back to area 0, so
        // the shift stays within 16 bits.
        unsigned char area = stored > 0 && stored <= 16 ? static_cast<unsigned char>(stored - 1) : 0;
        polyAreas[i] = area;
        polyFlags[i] = static_cast<unsigned short>(1u << area);
    }
    verts.clear();
    rads.clear();
    flags.clear();
    areas.clear();
    dirs.clear();
    ids.clear();
    const float margin = 1;
    for (const LinkEntry& link : NavWorld::Instance().links()) {
        Vector3 a = placed->ToLocal(link.worldStart), b = placed->ToLocal(link.worldEnd);
        if (NavWorld::IsLong(*placed, link)) continue;  // taken between walks instead
        // Only a rough sieve by the link's start, with a metre to spare; Detour itself keeps just
        // the links that start inside the tile.
        if (a.x < params->bmin[0] - margin || a.x > params->bmax[0] + margin || a.z < params->bmin[2] - margin ||
            a.z > params->bmax[2] + margin)
            continue;
        // Six floats here go with one entry in each of the other lists. All must grow together,
        // since Detour reads them by the same index.
        verts.insert(verts.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
        rads.push_back(std::max(link.data.width * 0.5f, MinLinkRadius));
        unsigned area = static_cast<unsigned>(std::clamp(link.data.area, 0, 15));
        flags.push_back(static_cast<unsigned short>(1u << area));
        areas.push_back(static_cast<unsigned char>(area));
        dirs.push_back(link.data.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        ids.push_back(static_cast<unsigned int>(link.id));
    }
    // These pointers hold until the next call of process() fills the lists again.
    params->offMeshConVerts = verts.data();
    params->offMeshConRad = rads.data();
    params->offMeshConFlags = flags.data();
    params->offMeshConAreas = areas.data();
    params->offMeshConDir = dirs.data();
    params->offMeshConUserID = ids.data();
    params->offMeshConCount = static_cast<int>(rads.size());
}

}  // namespace

bool NavMeshDataInstance::valid() const {
    return id != 0 && NavWorld::Instance().Has(id);
}
void NavMeshDataInstance::Remove() const {
    NavWorld::Instance().Remove(id);
}
bool NavMeshLinkInstance::valid() const {
    return id != 0 && NavWorld::Instance().HasLink(id);
}
void NavMeshLinkInstance::Remove() const {
    NavWorld::Instance().RemoveLink(id);
}

NavMeshDataInstance NavMesh::AddNavMeshData(NavMeshData* data) {
    // Checked here as well as in Add, because the placement is read from the data before Add is
    // reached.
    if (!data) throw ArgumentError("no navigation data to add");
    return AddNavMeshData(data, data->position(), data->rotation());
}

NavMeshDataInstance NavMesh::AddNavMeshData(NavMeshData* data, Vector3 position, Quaternion rotation) {
    return NavWorld::Instance().Add(data, position, rotation);
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) {
    instance.Remove();
}

NavMeshLinkInstance NavMesh::AddLink(const NavMeshLinkData& link) {
    return AddLink(link, {}, {});
}

NavMeshLinkInstance NavMesh::AddLink(const NavMeshLinkData& link, Vector3 position, Quaternion rotation) {
    return NavWorld::Instance().AddLink(link, position, rotation);
}

void NavMesh::RemoveLink(NavMeshLinkInstance instance) {
    instance.Remove();
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, std::int32_t areaMask) {
    return NavWorld::Instance().Sample(sourcePosition, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, std::int32_t areaMask, NavMeshPath& path) {
    return NavWorld::Instance().Path(sourcePosition, targetPosition, areaMask, path);
}

bool NavMesh::Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, std::int32_t areaMask) {
    return NavWorld::Instance().Ray(sourcePosition, targetPosition, hit, areaMask);
}

// A reference to the live list: later calls of SetAreaNames, or adding data with new names, change
// what it shows.
const std::vector<std::string>& NavMesh::areaNames() {
    return NavWorld::Instance().areaNames;
}

void NavMesh::SetAreaNames(std::vector<std::string> names) {
    // Each area needs its own bit in Detour's 16-bit polygon flags.
    if (names.size() > 16) throw ArgumentError("navigation takes at most 16 areas");
    NavWorld::Instance().areaNames = std::move(names);
}

// Gives the area's index and not its mask bit: "Jump" is 2 in the starting list, and its mask is 1
// << 2 = 4. An unknown name gives -1, which must not be used as a shift.
std::int32_t NavMesh::GetAreaFromName(const std::string& name) {
    const auto& names = NavWorld::Instance().areaNames;
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<std::int32_t>(it - names.begin());
}

void Detail::WatchObstacle(NavMeshObstacle* obstacle) {
    NavWorld::Instance().Watch(obstacle);
}
void Detail::ForgetObstacle(NavMeshObstacle* obstacle) {
    NavWorld::Instance().Forget(obstacle);
}

}  // namespace Tessel

namespace Tessel {

void DescribeNavMesh(TypeRegistry& types) {
    types.Enum<NavMeshPathStatus>("Tessel.NavMeshPathStatus")
        .Value("PathComplete", NavMeshPathStatus::PathComplete)
        .Value("PathPartial", NavMeshPathStatus::PathPartial)
        .Value("PathInvalid", NavMeshPathStatus::PathInvalid);
    types.Class<NavMeshHit>("Tessel.NavMeshHit")
        .Constructor<>()
        .Field<&NavMeshHit::position>("position")
        .Field<&NavMeshHit::distance>("distance")
        .Field<&NavMeshHit::mask>("mask")
        .Field<&NavMeshHit::hit>("hit");
    types.Class<NavMeshPath>("Tessel.NavMeshPath")
        .Constructor<>()
        .Property<[](const NavMeshPath& p) { return p.corners(); }>("corners")
        .Property<&NavMeshPath::status>("status")
        .Method<&NavMeshPath::ClearCorners>("ClearCorners");
    types.Class<NavMeshLinkData>("Tessel.NavMeshLinkData")
        .Constructor<>()
        .Field<&NavMeshLinkData::startPosition>("startPosition")
        .Field<&NavMeshLinkData::endPosition>("endPosition")
        .Field<&NavMeshLinkData::width>("width")
        .Field<&NavMeshLinkData::costModifier>("costModifier")
        .Field<&NavMeshLinkData::bidirectional>("bidirectional")
        .Field<&NavMeshLinkData::area>("area")
        .Field<&NavMeshLinkData::agentTypeID>("agentTypeID");
    types.Class<NavMeshDataInstance>("Tessel.NavMeshDataInstance")
        .Constructor<>()
        .Property<&NavMeshDataInstance::valid>("valid")
        .Method<&NavMeshDataInstance::Remove>("Remove");
    types.Class<NavMeshLinkInstance>("Tessel.NavMeshLinkInstance")
        .Constructor<>()
        .Property<&NavMeshLinkInstance::valid>("valid")
        .Method<&NavMeshLinkInstance::Remove>("Remove");
    using AddPlaced = NavMeshDataInstance (*)(NavMeshData*, Vector3, Quaternion);
    using AddOwn = NavMeshDataInstance (*)(NavMeshData*);
    using LinkPlaced = NavMeshLinkInstance (*)(const NavMeshLinkData&, Vector3, Quaternion);
    using LinkOwn = NavMeshLinkInstance (*)(const NavMeshLinkData&);
    // AddNavMeshData and AddLink have two overloads each, so the casts are needed to say which
    // function is meant; both go in under the same name.
    types.Class<NavMesh>("Tessel.NavMesh")
        .Function<static_cast<AddOwn>(&NavMesh::AddNavMeshData)>("AddNavMeshData")
        .Function<static_cast<AddPlaced>(&NavMesh::AddNavMeshData)>("AddNavMeshData")
        .Function<&NavMesh::RemoveNavMeshData>("RemoveNavMeshData")
        .Function<static_cast<LinkOwn>(&NavMesh::AddLink)>("AddLink")
        .Function<static_cast<LinkPlaced>(&NavMesh::AddLink)>("AddLink")
        .Function<&NavMesh::RemoveLink>("RemoveLink")
        .Function<&NavMesh::SamplePosition>("SamplePosition")
        .Function<&NavMesh::CalculatePath>("CalculatePath")
        .Function<&NavMesh::Raycast>("Raycast")
        .Function<&NavMesh::GetAreaFromName>("GetAreaFromName")
        .StaticProperty<[] { return NavMesh::AllAreas; }>("AllAreas");
}

}  // namespace Tessel
