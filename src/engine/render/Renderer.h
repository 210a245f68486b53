#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Tessel {

class Camera;
class Material;
class TypeRegistry;

/// Something a camera draws: a material, a sorting layer and order for transparent things, the
/// light-map index and scale-offset, and world bounds for culling. Visibility is one state for all
/// cameras, settled once a frame has been drawn: an object whose renderer some camera drew while
/// none had drawn it receives "OnBecameVisible"; once no camera draws it (out of view, masked out,
/// disabled, without a material) it receives "OnBecameInvisible". Main thread only.
class Renderer : public Component {
public:
    friend void DescribeRenderers(TypeRegistry& types);

    Material* sharedMaterial() const { return _material.Get(); }
    void set_sharedMaterial(Material* material);
    /// The renderer's own copy of its material, made on first use.
    Material* material();
    void set_material(Material* material) { set_sharedMaterial(material); }

    const std::string& sortingLayerName() const { return _sortingLayerName; }
    void set_sortingLayerName(const std::string& name);
    std::int32_t sortingLayerID() const;
    void set_sortingLayerID(std::int32_t id);
    std::int32_t sortingOrder = 0;
    std::int32_t lightmapIndex = -1;
    Vector4 lightmapScaleOffset{1, 1, 0, 0};

    bool isVisible() const { return _visible; }
    virtual Bounds bounds() const;
    /// Draws with the camera's matrices; called by cameras for renderers in their view.
    virtual void Draw(const Camera& camera, const Matrix4x4& viewProjection) = 0;

    // For cameras: the renderer is in a camera's view in the frame being drawn.
    void NoteSeen();
    // For the pipeline, once every camera of a frame has drawn: tells each renderer whose state
    // changed.
    static void SettleVisibility();

private:
    void NoteVisible(bool visible);

    Ref<Material> _material;
    bool _ownMaterial = false, _visible = false, _seen = false;
    std::string _sortingLayerName = "Default";
};

/// The mesh that a renderer on the same object draws.
class MeshFilter : public Component {
public:
    friend void DescribeRenderers(TypeRegistry& types);

    Mesh* mesh() const { return _mesh.Get(); }
    void set_mesh(Mesh* mesh);
    Mesh* sharedMesh() const { return mesh(); }
    void set_sharedMesh(Mesh* mesh) { set_mesh(mesh); }

private:
    Ref<Mesh> _mesh;
};

class MeshRenderer : public Renderer {
public:
    Bounds bounds() const override;
    void Draw(const Camera& camera, const Matrix4x4& viewProjection) override;
};

/// Points joined by straight lines, in world space or the object's.
class LineRenderer : public Renderer {
public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    Color startColor = Color::white(), endColor = Color::white();
    std::int32_t positionCount() const { return static_cast<std::int32_t>(positions.size()); }
    void set_positionCount(std::int32_t n) { positions.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    void SetPosition(std::int32_t index, Vector3 p);
    Bounds bounds() const override;
    void Draw(const Camera& camera, const Matrix4x4& viewProjection) override;
};

/// A line that follows its object: a point wherever it has moved far enough, each fading from
/// startColor to endColor and gone after `time` seconds.
class TrailRenderer : public Renderer {
public:
    float time = 5, minVertexDistance = 0.1f;
    bool emitting = true;
    Color startColor = Color::white(), endColor = Color(1, 1, 1, 0);
    std::int32_t positionCount() const { return static_cast<std::int32_t>(_points.size()); }
    Vector3 GetPosition(std::int32_t index) const;
    void Clear() { _points.clear(); }
    Bounds bounds() const override;
    void Draw(const Camera& camera, const Matrix4x4& viewProjection) override;
    void LateUpdate() override;

private:
    struct Point {
        Vector3 position;
        float born;
    };
    std::vector<Point> _points;
};

}  // namespace Tessel
