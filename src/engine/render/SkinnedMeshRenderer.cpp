/*
 * Skins a mesh on the CPU and hands the result to the GPU as plain triangles. BakeMesh turns the
 * mesh, the bones and the object's own transform into world-space vertices, and both bounds and
 * Draw start from a fresh bake, so each call costs a pass over the vertices. No result is kept, so
 * moving a bone needs no notification.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Gpu.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

std::vector<Vector3> SkinnedMeshRenderer::BakeMesh() const {
    const Mesh* mesh = _mesh.Get();
    if (!mesh) return {};
    const Matrix4x4& own = transform()->localToWorldMatrix();
    std::vector<Matrix4x4> skin(bones.size());
    std::vector<bool> present(bones.size());
    for (std::size_t b = 0; b < bones.size(); ++b) {
        const Matrix4x4 bind = b < mesh->bindposes.size() ? mesh->bindposes[b] : Matrix4x4::identity();
        // A missing bone uses the object's own matrix without a bind pose, as an unskinned vertex
        // would.
        present[b] = static_cast<bool>(bones[b]);
        skin[b] = present[b] ? bones[b]->localToWorldMatrix() * bind : own;
    }
    std::vector<Vector3> out(mesh->vertices.size());
    const bool weighted = !skin.empty() && mesh->boneWeights.size() >= mesh->vertices.size() &&
                          mesh->boneIndices.size() >= mesh->vertices.size();
    for (std::size_t v = 0; v < mesh->vertices.size(); ++v) {
        const Vector3 p = mesh->vertices[v];
        if (!weighted) {
            out[v] = own.MultiplyPoint3x4(p);
            continue;
        }
        const Vector4 w = mesh->boneWeights[v], i = mesh->boneIndices[v];
        const float weights[] = {w.x, w.y, w.z, w.w};
        const float indices[] = {i.x, i.y, i.z, i.w};
        Vector3 sum;
        float total = 0;
        for (int k = 0; k < 4; ++k) {
            // The comparisons are written so that NaN fails them too, and they come before the
            // cast because converting a negative or oversized float to an integer is undefined.
            if (!(weights[k] > 0) || !(indices[k] >= 0) || indices[k] >= static_cast<float>(skin.size())) continue;
            const auto bone = static_cast<std::size_t>(indices[k]);
            sum = sum + skin[bone].MultiplyPoint3x4(p) * weights[k];
            total += weights[k];
        }
        // Dividing by the weights actually used makes up for skipped bones: with 0.5 and 0.25
        // left, the sum is divided by 0.75.
        out[v] = total > 0 ? sum / total : own.MultiplyPoint3x4(p);
    }
    return out;
}

Bounds SkinnedMeshRenderer::bounds() const {
    const auto baked = BakeMesh();
    if (baked.empty()) return Renderer::bounds();
    // Starting at the first vertex keeps the world origin out of the box.
    Bounds b{baked.front(), {}};
    for (Vector3 p : baked) b.Encapsulate(p);
    return b;
}

void SkinnedMeshRenderer::Draw(const Camera&, const Matrix4x4& viewProjection) {
    const Mesh* mesh = _mesh.Get();
    if (!mesh || !sharedMaterial()) return;
    auto vertices = mesh->BuildVertices();
    const auto baked = BakeMesh();
    // Relies on BuildVertices keeping the count and order of the mesh's vertices, which baked
    // follows.
    for (std::size_t v = 0; v < vertices.size(); ++v) vertices[v].position = baked[v];
    Gpu::Instance().Draw(vertices, mesh->BuildIndices(), *sharedMaterial(), nullptr, viewProjection);
}

void DescribeSkinnedMeshRenderer(TypeRegistry& types) {
    DescribeComponent<SkinnedMeshRenderer>(types, "Tessel.SkinnedMeshRenderer")
        .Base<Renderer>()
        .Property<&SkinnedMeshRenderer::sharedMesh, &SkinnedMeshRenderer::set_sharedMesh>("sharedMesh")
        .Field<&SkinnedMeshRenderer::_mesh>("sharedMesh", Publish::No)
        .Field<&SkinnedMeshRenderer::bones>("bones")
        .Property<&SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::set_rootBone>("rootBone")
        .Field<&SkinnedMeshRenderer::_root>("rootBone", Publish::No)
        .Method<&SkinnedMeshRenderer::BakeMesh>("BakeMesh");
}

}  // namespace Tessel
