#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace Tessel {

/// A mesh bent by bones: each vertex follows up to four bones by its weights, through the bones'
/// bind poses (the inverse of each bone's world matrix when the mesh was bound), on the CPU when
/// drawn. A vertex without weights, or whose bones are gone, stays where the object puts it. The
/// mesh, the bones and the root bone are stored fields, so a model's template carries them and a
/// copy of the model moves its own bones. Main thread only.
class SkinnedMeshRenderer : public Renderer {
public:
    Mesh* sharedMesh() const { return _mesh.Get(); }
    void set_sharedMesh(Mesh* mesh) { _mesh = mesh; }
    /// Bone i is the transform that bind pose i and the vertices' index i refer to.
    std::vector<Ref<Transform>> bones;
    Transform* rootBone() const { return _root.Get(); }
    void set_rootBone(Transform* t) { _root = t; }
    /// The vertices as drawn now, in world space.
    std::vector<Vector3> BakeMesh() const;
    Bounds bounds() const override;
    void Draw(const Camera& camera, const Matrix4x4& viewProjection) override;

private:
    friend void DescribeSkinnedMeshRenderer(TypeRegistry& types);
    Ref<Mesh> _mesh;
    Ref<Transform> _root;
};

void DescribeSkinnedMeshRenderer(TypeRegistry& types);

}  // namespace Tessel
