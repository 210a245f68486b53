#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {

class Mesh;
class TypeRegistry;

namespace Detail {
struct ColliderBody;
}

/// A shape that ray casts can hit, placed by its object's transform. The world follows the
/// transform and the active state: a moved, scaled or deactivated object is seen by the next query.
/// There is no dynamics. Main thread only.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    /// Offset of the shape in the object's own space.
    Vector3 center() const { return _center; }
    void set_center(Vector3 c);

    void OnEnable() override;
    void OnDisable() override;

    // For the collision world.
    Detail::ColliderBody* body() const { return _body.get(); }
    /// Rebuilds the shape after a change of its parameters, and brings the world up to date.
    void Reshape();
    /// Rebuilds the shape for the body's current scale; the world's own step.
    void RebuildShape();

protected:
    /// Fills the body's shape from the current parameters; null for no shape yet.
    virtual void BuildShape(Detail::ColliderBody& body) = 0;
    void OnDestroyObject() override;

private:
    friend void DescribeColliders(TypeRegistry& types);
    std::unique_ptr<Detail::ColliderBody> _body;
    Vector3 _center;
};

/// A box of `size` around `center`, in the object's own space.
class BoxCollider : public Collider {
public:
    Vector3 size() const { return _size; }
    void set_size(Vector3 s);

protected:
    void BuildShape(Detail::ColliderBody& body) override;

private:
    friend void DescribeColliders(TypeRegistry& types);
    Vector3 _size{1, 1, 1};
};

/// A capsule along one of the object's axes: `direction` 0 is x, 1 is y, 2 is z. `height` counts
/// the two caps, so a height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
public:
    float radius() const { return _radius; }
    void set_radius(float r);
    float height() const { return _height; }
    void set_height(float h);
    std::int32_t direction() const { return _direction; }
    /// 0..2; raises ArgumentError outside.
    void set_direction(std::int32_t d);

protected:
    void BuildShape(Detail::ColliderBody& body) override;

private:
    friend void DescribeColliders(TypeRegistry& types);
    float _radius = 0.5f, _height = 2;
    std::int32_t _direction = 1;
};

/// Triangles in the object's own space. Both faces of a triangle are hit. The triangles are given,
/// or those of `sharedMesh` (a mesh whose triangles name vertices it lacks gives none).
class MeshCollider : public Collider {
public:
    Mesh* sharedMesh() const { return _sharedMesh.Get(); }
    void set_sharedMesh(Mesh* mesh);
    /// Takes three indices a triangle; raises ArgumentError for an index out of range or a count
    /// that is not a multiple of three.
    void SetTriangles(std::vector<Vector3> vertices, std::vector<std::int32_t> indices);
    std::span<const Vector3> vertices() const { return _vertices; }
    std::span<const std::int32_t> indices() const { return _indices; }

protected:
    void BuildShape(Detail::ColliderBody& body) override;

private:
    friend void DescribeColliders(TypeRegistry& types);
    std::vector<Vector3> _vertices;
    std::vector<std::int32_t> _indices;
    Ref<Mesh> _sharedMesh;
};

void DescribeColliders(TypeRegistry& types);

}  // namespace Tessel
