/*
 * Derives bounds and draw-ready arrays from a mesh's public vectors. Nothing tracks edits to those
 * vectors, so call RecalculateBounds after changing the positions.
 */
#include "engine/render/Mesh.h"

#include <cmath>

namespace Tessel {

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        _bounds = {};
        return;
    }
    // Starts at the first vertex, not the origin: x of 5 and 7 gives 5 to 7, not 0 to 7.
    _bounds = Bounds{vertices.front(), {}};
    for (Vector3 v : vertices) _bounds.Encapsulate(v);
}

void Mesh::Clear() {
    vertices.clear();
    uv.clear();
    colors.clear();
    normals.clear();
    triangles.clear();
    _bounds = {};
}

std::vector<Vertex> Mesh::BuildVertices() const {
    std::vector<Vertex> out(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        out[i].position = vertices[i];
        // Shorter arrays are allowed: the remaining corners keep Vertex's defaults.
        if (i < colors.size()) out[i].color = colors[i];
        if (i < uv.size()) out[i].uv = uv[i];
    }
    return out;
}

std::vector<std::uint32_t> Mesh::BuildIndices() const {
    std::vector<std::uint32_t> out;
    out.reserve(triangles.size());
    for (std::int32_t t : triangles) {
        if (t < 0 || t >= vertexCount())
            throw IndexError("a triangle names vertex " + std::to_string(t) + " of " + std::to_string(vertexCount()));
        out.push_back(static_cast<std::uint32_t>(t));
    }
    return out;
}

}  // namespace Tessel
