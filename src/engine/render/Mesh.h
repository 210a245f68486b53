#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "engine/render/Gpu.h"

namespace Tessel {

/// Triangles with positions, colours and texture coordinates (colours white and coordinates 0
/// where not given). Main thread only.
class Mesh : public Object {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<Vector3> normals;
    std::vector<std::int32_t> triangles;
    /// Bone weights and indices of skinned meshes: up to four bones a vertex.
    std::vector<Vector4> boneWeights, boneIndices;
    std::vector<Matrix4x4> bindposes;

    std::int32_t vertexCount() const { return static_cast<std::int32_t>(vertices.size()); }
    Bounds bounds() const { return _bounds; }
    void RecalculateBounds();
    void Clear();
    /// The corners as drawn; raises IndexError for a triangle index out of range.
    std::vector<Vertex> BuildVertices() const;
    std::vector<std::uint32_t> BuildIndices() const;

private:
    Bounds _bounds;
};

}  // namespace Tessel
