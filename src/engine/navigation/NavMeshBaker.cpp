/*
 * Turns a triangle source into packed tile layers and a layout, which EncodeNavMeshContent writes
 * out as bytes. BakeNavMesh rejects bad input first, then sizes a grid of square tiles from the
 * source's bounds, gives each triangle an area code and puts every tile through the Recast steps:
 * rasterize, filter, compact, erode by the agent's radius, split into layers. Each layer is packed
 * through Detail::TileCompressor and gathered in one NavMeshContent. A step that fails raises
 * Error through Check, so no half-baked data is returned.
 */
#include "engine/navigation/NavMeshBaker.h"

#include <DetourAlloc.h>
#include <DetourStatus.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/foundation/Error.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/TileCompressor.h"

namespace Tessel {

namespace {

// Takes the Recast free function as a template argument, so the deleter holds no state and each
// handle below stays as small as a plain pointer.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using LayerSet = std::unique_ptr<rcHeightfieldLayerSet, Freer<rcHeightfieldLayerSet, rcFreeHeightfieldLayerSet>>;

// The step finishes the sentence, as in "failed while rasterizing". Callers test the allocation
// and the build in one condition, so a null allocation stops there and is never dereferenced.
void Check(bool ok, const char* step) {
    if (!ok) throw Error(std::string("baking navigation failed while ") + step);
}

}  // namespace

Bytes BakeNavMesh(const NavMeshBuildSource& source, const NavMeshBuildSettings& s) {
    const auto& verts = source.vertices;
    const auto& tris = source.indices;
    const int triCount = static_cast<int>(tris.size() / 3);
    if (tris.size() % 3 != 0) throw ArgumentError("navigation source indices are not whole triangles");
    if (!source.areas.empty() && source.areas.size() != static_cast<std::size_t>(triCount))
        throw ArgumentError("navigation source needs one area a triangle");
    // An area is one bit of a polygon's 16 flags, hence the limit of 16.
    if (s.areaNames.empty() || s.areaNames.size() > 16) throw ArgumentError("navigation takes 1 to 16 areas");
    // A layer header keeps its width and height in one byte each, so 255 cells is the most a tile
    // can have.
    if (s.tileSize < 16 || s.tileSize > 255) throw ArgumentError("a navigation tile is 16 to 255 cells");
    // Written as !(x > 0) rather than x <= 0 so that NaN, which fails every comparison, is refused
    // too.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || !(s.agentRadius >= 0))
        throw ArgumentError("navigation cell and agent sizes must be positive");
    // Recast reads vertices by these indices without checking them, so a bad one must be caught
    // here.
    for (std::int32_t i : tris)
        if (i < 0 || static_cast<std::size_t>(i) >= verts.size())
            throw ArgumentError("navigation source index " + std::to_string(i) + " is out of range");
    for (std::uint8_t a : source.areas)
        if (a >= s.areaNames.size()) throw ArgumentError("navigation source names area " + std::to_string(a));

    NavMeshContent content;
    content.areaNames = s.areaNames;
    NavMeshLayout& layout = content.layout;
    layout.cellSize = s.cellSize;
    layout.cellHeight = s.cellHeight;
    layout.tileSize = s.tileSize;
    layout.agentHeight = s.agentHeight;
    layout.agentRadius = s.agentRadius;
    layout.agentClimb = s.agentClimb;
    layout.maxSimplificationError = s.maxSimplificationError;
    // Comes before the first use of verts[0], which needs an element. The result has no layers but
    // still one tile each way, since the decoder refuses a grid with fewer.
    if (verts.empty() || tris.empty()) {
        layout.tilesX = layout.tilesZ = 1;
        return EncodeNavMeshContent(content);
    }

    float bmin[3], bmax[3];
    rcCalcBounds(&verts[0].x, static_cast<int>(verts.size()), bmin, bmax);
    content.boundsCenter = {(bmin[0] + bmax[0]) / 2, (bmin[1] + bmax[1]) / 2, (bmin[2] + bmax[2]) / 2};
    content.boundsSize = {bmax[0] - bmin[0], bmax[1] - bmin[1], bmax[2] - bmin[2]};
    layout.origin = {bmin[0], bmin[1], bmin[2]};
    const float tileWorld = layout.tileWorldSize();
    // Rounds up so that the last, partly filled tile is kept: with tiles 20 long, a source 50 long
    // takes 3. A source with no extent along an axis would give 0, so it is raised to 1.
    layout.tilesX = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    layout.tilesZ = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
    // DecodeNavMeshContent holds the same limit, so the two must change together.
    if (layout.tilesX > 1024 || layout.tilesZ > 1024) throw ArgumentError("navigation source is too large");

    // Areas are stored one up, since 0 means no ground; the "Not Walkable" area and steep slopes get 0.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triCount), 0);
    rcContext ctx(false);
    // Sets a nonzero code on triangles within the slope and leaves the others at the 0 they start
    // with; the loop below relies on that.
    rcMarkWalkableTriangles(&ctx, s.agentSlope, &verts[0].x, static_cast<int>(verts.size()), tris.data(), triCount,
                            areas.data());
    // Without an area of that name this equals the number of names, which no checked area index
    // can reach, so nothing is blocked by area.
    const auto blocked = std::find(s.areaNames.begin(), s.areaNames.end(), "Not Walkable") - s.areaNames.begin();
    for (int t = 0; t < triCount; ++t) {
        int area = source.areas.empty() ? 0 : source.areas[static_cast<std::size_t>(t)];
        // With the default names, a gentle triangle of area 2 becomes 3, one of area 1 becomes 0,
        // and a steep one stays 0 whatever its area.
        areas[static_cast<std::size_t>(t)] = areas[static_cast<std::size_t>(t)] && area != blocked ? area + 1 : 0;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so rounding never lets the agent through a
    // gap or up a step it does not fit. The defaults give 20 cells of height, 4 of climb and 3 of
    // radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxSimplificationError;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea * s.minRegionArea);
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // The border must be wider than the radius: erosion also eats inwards from the grid's outer
    // edge, and that loss has to stay outside the tile proper. The defaults give 6 cells a side,
    // so a grid of 128 + 12 = 140.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;

    for (int ty = 0; ty < layout.tilesZ; ++ty) {
        for (int tx = 0; tx < layout.tilesX; ++tx) {
            // The tile's y index runs along world z. Height is not tiled: each tile spans the
            // whole source from bottom to top.
            float tmin[3] = {bmin[0] + static_cast<float>(tx) * tileWorld, bmin[1],
                             bmin[2] + static_cast<float>(ty) * tileWorld};
            float tmax[3] = {tmin[0] + tileWorld, bmax[1], tmin[2] + tileWorld};
            float border = static_cast<float>(cfg.borderSize) * cfg.cs;
            rcVcopy(cfg.bmin, tmin);
            rcVcopy(cfg.bmax, tmax);
            cfg.bmin[0] -= border;
            cfg.bmin[2] -= border;
            cfg.bmax[0] += border;
            cfg.bmax[2] += border;

            Heightfield solid(rcAllocHeightfield());
            Check(solid && rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch),
                  "making a heightfield");
            // All triangles are passed for each tile, and Recast clips them to its bounds. Those
            // with code 0 go in as well, since they are obstacles.
            Check(rcRasterizeTriangles(&ctx, &verts[0].x, static_cast<int>(verts.size()), tris.data(), areas.data(),
                                       triCount, *solid, cfg.walkableClimb),
                  "rasterizing");
            // Must run before the two filters below: it can make a span walkable again when it is
            // a low step above walkable ground, while they only clear spans, so running it last
            // could undo their work.
            rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
            Compact chf(rcAllocCompactHeightfield());
            Check(chf && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf),
                  "compacting");
            // The compact field holds its own copy of what it needs, so the larger grid is freed
            // before the remaining steps.
            solid.reset();
            Check(rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf), "eroding by the agent's radius");
            LayerSet lset(rcAllocHeightfieldLayerSet());
            // Floors that overlap, such as a bridge and the ground under it, come out as separate
            // layers. The border is cut off here, leaving grids of tileSize cells a side.
            Check(lset && rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset),
                  "finding layers");

            for (int i = 0; i < lset->nlayers && i < 255; ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header;
                std::memset(&header, 0, sizeof header);  // padding too: the same source gives the same bytes
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                // A span's top lies up to one cell above the surface it stands for: lowering the
                // layer by a cell puts level ground at its true height.
                rcVcopy(header.bmin, layer.bmin);
                rcVcopy(header.bmax, layer.bmax);
                header.bmin[1] -= cfg.ch;
                header.bmax[1] -= cfg.ch;
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                // Packs heights, areas and connections one after another, one byte a cell each,
                // behind the header. CheckLayer counts on those three bytes a cell.
                Check(dtStatusSucceed(dtBuildTileCacheLayer(&Detail::TileCompressor(), &header, layer.heights,
                                                            layer.areas, layer.cons, &data, &size)),
                      "packing a layer");
                content.layers.emplace_back(data, data + size);
                dtFree(data);
            }
        }
    }
    return EncodeNavMeshContent(content);
}

}  // namespace Tessel
