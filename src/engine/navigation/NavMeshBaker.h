#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Maths.h"

namespace Tessel {

/// The geometry to walk on: triangles, each with the index of its area. Triangles of the area named
/// "Not Walkable", and those steeper than the agent can climb, are left out of the mesh but still
/// block the space above them.
struct NavMeshBuildSource {
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;  // three a triangle
    std::vector<std::uint8_t> areas;    // one a triangle; empty for all in area 0
};

/// Lengths in metres, angles in degrees.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f, agentHeight = 2, agentClimb = 0.4f, agentSlope = 45;
    float cellSize = 1.0f / 6, cellHeight = 0.1f;
    std::int32_t tileSize = 128;  // cells, 16..255
    float maxEdgeLength = 12, maxSimplificationError = 1.3f, minRegionArea = 2;
    /// The names of the areas by index, at most 16.
    std::vector<std::string> areaNames{"Walkable", "Not Walkable", "Jump"};
};

/// Bakes navigation data from the source, as the bytes that NavMeshData::FromBytes reads. Raises
/// ArgumentError for a source that is not triangles or names an area that does not exist. The same
/// source and settings give the same bytes. For the content packer: it runs at build time.
Bytes BakeNavMesh(const NavMeshBuildSource& source, const NavMeshBuildSettings& settings);

}  // namespace Tessel
