#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/canvas/RectTransform.h"
#include "engine/foundation/Maths.h"
#include "engine/render/Gpu.h"
#include "engine/scene/Component.h"

namespace Tessel {

struct CanvasFields;

class Camera;
class Canvas;
class Material;
class Texture;
class Texture2D;

/// A part of a texture to draw: a rectangle in its pixels and a pivot in 0..1 of that rectangle.
class Sprite : public Object {
public:
    Sprite(Texture2D* texture, Rect rect, Vector2 pivot);
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot) {
        return Object::New<Sprite>(texture, rect, pivot);
    }
    Texture2D* texture() const;
    Rect rect() const { return _rect; }
    Vector2 pivot() const { return _pivot; }
    /// The rectangle in texture coordinates.
    Rect uv() const;

private:
    Ref<Texture2D> _texture;
    Rect _rect;
    Vector2 _pivot;
};

/// Decides for a component on an element whether a hit at a screen point counts.
class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

/// Something drawn on a canvas. It builds its own triangles (OnPopulateMesh, in its rectangle's
/// space); they are built again only after SetVerticesDirty or a change of its rectangle's size, so
/// a frame where nothing changed builds nothing. Main thread only.
class Graphic : public Component {
public:
    Color color() const { return _color; }
    void set_color(Color c);
    bool raycastTarget = true;

    /// The shared interface material unless one is set.
    Material* material() const;
    void set_material(Material* material);
    virtual Texture* mainTexture() const;

    RectTransform* rectTransform() const;
    /// The nearest canvas above (or on) this element.
    Canvas* canvas() const;

    void SetVerticesDirty() { _dirty = true; }
    void SetAllDirty() { _dirty = true; }
    /// Whether the screen point falls in the rectangle and every filter on the object agrees.
    virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera);
    /// Whether the screen point falls in the rectangle: straight for an overlay (null camera), or
    /// where the camera's ray through the point meets the rectangle's plane.
    bool ContainsScreenPoint(Vector2 screenPoint, Camera* eventCamera) const;

    /// The triangles in the rectangle's space, built now when out of date.
    const std::vector<Vertex>& localVertices();
    /// Appends the triangles in world space, as they are now; call localVertices first.
    void AppendWorldVertices(std::vector<Vertex>& out) const;
    const std::vector<std::uint32_t>& indices() const { return _indices; }

    /// How many graphics have built their triangles since the process started.
    static std::uint64_t rebuildCount() { return _rebuilds; }
    static Material* defaultMaterial();

    void OnEnable() override { _dirty = true; }

protected:
    /// Fills the triangles in the rectangle's space; the default is one quad in the colour.
    virtual void OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices);
    /// Whether the triangles are out of date for a reason of the graphic's own.
    virtual bool MeshStale() const { return false; }
    static void AddQuad(std::vector<Vertex>& v, std::vector<std::uint32_t>& i, Vector2 min, Vector2 max, Color c,
                        Vector2 uvMin, Vector2 uvMax);

private:
    friend struct CanvasFields;
    Ref<Material> _material;
    Color _color = Color::white();
    std::vector<Vertex> _local;
    std::vector<std::uint32_t> _indices;
    std::uint64_t _builtShape = 0;
    mutable const Transform* _castFrom = nullptr;  // the transform _rectTransform was found from
    mutable RectTransform* _rectTransform = nullptr;
    bool _dirty = true;
    static inline std::uint64_t _rebuilds = 0;
};

/// A sprite, or a plain rectangle without one.
class Image : public Graphic {
public:
    Sprite* sprite() const { return _sprite.Get(); }
    void set_sprite(Sprite* sprite);
    bool preserveAspect = false;
    Texture* mainTexture() const override;
    /// The sprite's own size.
    void SetNativeSize();

protected:
    void OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) override;

private:
    friend struct CanvasFields;
    Ref<Sprite> _sprite;
};

/// A whole texture, or the part of it that uvRect names.
class RawImage : public Graphic {
public:
    Texture* texture() const { return _texture.Get(); }
    void set_texture(Texture* texture);
    Rect uvRect() const { return _uvRect; }
    void set_uvRect(Rect r);
    Texture* mainTexture() const override;

protected:
    void OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) override;

private:
    friend struct CanvasFields;
    Ref<Texture> _texture;
    Rect _uvRect{0, 0, 1, 1};
};

/// Clips the graphics below it to its rectangle, and hits outside it do not count.
class RectMask2D : public Component {
public:
    /// The rectangle on the screen, in pixels: the box around its corners as its canvas's camera
    /// sees them.
    Rect screenRect() const;
};

}  // namespace Tessel
