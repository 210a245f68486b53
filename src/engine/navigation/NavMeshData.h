#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {

class TypeRegistry;

/// How baked navigation data is laid out: a grid of square tiles over the source, each tile holding
/// one or more walkable layers (a bridge over a road makes two). Lengths are in metres.
struct NavMeshLayout {
    Vector3 origin;               // the low corner of tile (0, 0)
    float cellSize = 0.2f;        // across
    float cellHeight = 0.1f;      // up
    std::int32_t tileSize = 128;  // cells along a tile's side, at most 255
    std::int32_t tilesX = 0, tilesZ = 0;
    float agentHeight = 2, agentRadius = 0.5f, agentClimb = 0.4f;
    float maxSimplificationError = 1.3f;

    float tileWorldSize() const { return cellSize * static_cast<float>(tileSize); }
};

/// Everything that baking produces. `layers` are the tile layers in the form the run time carves.
struct NavMeshContent {
    NavMeshLayout layout;
    Vector3 boundsCenter, boundsSize;  // of the source geometry
    std::vector<std::string> areaNames;
    std::vector<Bytes> layers;
};

/// Writes the content as the bytes of a navigation data file, checksummed.
Bytes EncodeNavMeshContent(const NavMeshContent& content);
/// Reads a navigation data file; raises DataError for anything that is not whole and consistent.
NavMeshContent DecodeNavMeshContent(ByteSpan bytes);

/// Baked navigation for one map, ready to be added to the navigation system. Its placement
/// (`position`, `rotation`) is where it goes when added without one. Main thread only.
class NavMeshData : public Object {
public:
    /// Raises DataError for bytes that are not navigation data.
    static NavMeshData* FromBytes(ByteSpan bytes);
    explicit NavMeshData(NavMeshContent content) : _content(std::move(content)) {}

    const NavMeshContent& content() const { return _content; }
    /// Centre and size of the source geometry, in the data's own space.
    Vector3 sourceBoundsCenter() const { return _content.boundsCenter; }
    Vector3 sourceBoundsSize() const { return _content.boundsSize; }

    Vector3 position() const { return _position; }
    void set_position(Vector3 p) { _position = p; }
    Quaternion rotation() const { return _rotation; }
    void set_rotation(Quaternion q) { _rotation = q; }

private:
    NavMeshContent _content;
    Vector3 _position;
    Quaternion _rotation;
};

void DescribeNavMeshData(TypeRegistry& types);

}  // namespace Tessel
