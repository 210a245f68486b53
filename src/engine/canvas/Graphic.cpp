/*
 * Builds the triangles of canvas elements in their rectangle's own space and keeps them until
 * something marks them out of date. Setters mostly just raise a dirty flag; localVertices compares
 * the rectangle's shape version with the one last built, calls the virtual OnPopulateMesh when a
 * rebuild is due, and AppendWorldVertices then copies the stored vertices out in world space. Hit
 * tests start at the element and climb through its ancestors, where a filter or a mask can refuse
 * the point.
 */
#include "engine/canvas/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/Canvas.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

Sprite::Sprite(Texture2D* texture, Rect rect, Vector2 pivot) : _texture(texture), _rect(rect), _pivot(pivot) {
    if (!texture) throw ArgumentError("a sprite needs a texture");
}
Texture2D* Sprite::texture() const {
    return _texture.Get();
}
Rect Sprite::uv() const {
    const auto* t = _texture.Get();
    // Without a texture there is no size to divide by, so the whole unit square is returned.
    if (!t) return {0, 0, 1, 1};
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    // In a texture 256 pixels wide, a rectangle at x 64 with width 32 gives 0.25 and 0.125.
    return {_rect.x / w, _rect.y / h, _rect.width / w, _rect.height / h};
}

void Graphic::set_color(Color c) {
    // Setting the same colour again, as a script may do every frame, must not cost a rebuild.
    if (c == _color) return;
    _color = c;
    _dirty = true;
}

Material* Graphic::defaultMaterial() {
    static Ref<Material> material;
    // Made on the first call and shared afterwards. The built-in shaders are added before the
    // lookup by name, which has to find one of them.
    if (!material) {
        AddBuiltinShaders();
        material = Object::New<Material>(Shader::Find("UI/Default"));
    }
    return material.Get();
}

Material* Graphic::material() const {
    return _material ? _material.Get() : defaultMaterial();
}
void Graphic::set_material(Material* material) {
    // The vertices hold nothing of the material, so the mesh is left as it is.
    _material = material;
}
Texture* Graphic::mainTexture() const {
    return Texture2D::whiteTexture();
}

RectTransform* Graphic::rectTransform() const {
    // A transform is replaced only by a new one, so the address tells when to look again.
    Transform* t = transform();
    // A null result of the cast is kept too, so an element with a plain transform is not cast
    // again on each call.
    if (t != _castFrom) {
        _castFrom = t;
        _rectTransform = dynamic_cast<RectTransform*>(t);
    }
    return _rectTransform;
}
Canvas* Graphic::canvas() const {
    return sceneObject()->GetComponentInParent<Canvas>();
}

bool Graphic::ContainsScreenPoint(Vector2 screenPoint, Camera* eventCamera) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint, eventCamera);
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera) {
    RectTransform* rt = rectTransform();
    // The element's own rectangle is tested first, which spares the climb for points that miss it.
    if (!rt || !ContainsScreenPoint(screenPoint, eventCamera)) return false;
    for (const Transform* t = rt; t; t = t->parent()) {
        for (Component* c : t->sceneObject()->components()) {
            // A disabled filter or mask has no say in the hit.
            if (!c->isActiveAndEnabled()) continue;
            // RaycastFilter is not derived from Component, so this is a cast across to another
            // base of the same object; it gives null for components that do not implement it.
            if (auto* filter = dynamic_cast<RaycastFilter*>(c);
                filter && !filter->IsRaycastLocationValid(screenPoint, eventCamera))
                return false;
            if (auto* mask = dynamic_cast<RectMask2D*>(c); mask && !mask->screenRect().Contains(screenPoint))
                return false;
        }
        // Tested after the components of this object, so a mask on the root canvas itself still
        // counts. A nested canvas does not end the climb, and masks above it go on clipping.
        if (t->sceneObject()->GetComponent<Canvas>() && t->sceneObject()->GetComponent<Canvas>()->isRootCanvas()) break;
    }
    return true;
}

void Graphic::AddQuad(std::vector<Vertex>& v, std::vector<std::uint32_t>& i, Vector2 min, Vector2 max, Color c,
                      Vector2 uvMin, Vector2 uvMax) {
    // Indices count from the vertices already in the list, so several quads can share one mesh:
    // with 4 vertices present the new indices are 4, 5, 6, 6, 7, 4.
    const auto base = static_cast<std::uint32_t>(v.size());
    v.push_back({{min.x, min.y, 0}, c, {uvMin.x, uvMin.y}});
    v.push_back({{min.x, max.y, 0}, c, {uvMin.x, uvMax.y}});
    v.push_back({{max.x, max.y, 0}, c, {uvMax.x, uvMax.y}});
    v.push_back({{max.x, min.y, 0}, c, {uvMax.x, uvMin.y}});
    i.insert(i.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
}

void Graphic::OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    const Rect r = rectTransform() ? rectTransform()->rect() : Rect();
    AddQuad(vertices, indices, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, _color, {0, 0}, {1, 1});
}

const std::vector<Vertex>& Graphic::localVertices() {
    // Moved, the mesh stays; resized, it follows the rectangle.
    const RectTransform* rt = rectTransform();
    // Without a rect transform the shape is 0, which equals the initial _builtShape, so just the
    // dirty flag or MeshStale can cause a build.
    const std::uint64_t shape = rt ? rt->shapeVersion() : 0;
    if (shape != _builtShape || MeshStale()) _dirty = true;
    if (_dirty) {
        // OnPopulateMesh appends, so the old triangles have to go first or they would be drawn
        // along with the new ones.
        _local.clear();
        _indices.clear();
        OnPopulateMesh(_local, _indices);
        _builtShape = shape;
        _dirty = false;
        ++_rebuilds;
    }
    return _local;
}

void Graphic::AppendWorldVertices(std::vector<Vertex>& out) const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    // Each vertex is taken by value: _local must stay in the rectangle's space, ready to be
    // transformed again when the element has moved.
    for (Vertex v : _local) {
        v.position = m.MultiplyPoint3x4(v.position);
        out.push_back(v);
    }
}

void Image::set_sprite(Sprite* sprite) {
    _sprite = sprite;
    SetVerticesDirty();
}

Texture* Image::mainTexture() const {
    if (const Sprite* s = _sprite.Get(); s && s->texture()) return s->texture();
    return Graphic::mainTexture();
}

void Image::SetNativeSize() {
    if (const Sprite* s = _sprite.Get(); s && rectTransform()) rectTransform()->set_sizeDelta(s->rect().size());
}

void Image::OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    Rect r = rectTransform() ? rectTransform()->rect() : Rect();
    const Sprite* s = _sprite.Get();
    const Rect uv = s ? s->uv() : Rect(0, 0, 1, 1);
    // Both heights are divisors below, so a flat sprite or rectangle skips the fitting.
    if (s && preserveAspect && s->rect().height > 0 && r.height > 0) {
        const float aspect = s->rect().width / s->rect().height;
        // A square sprite (aspect 1) in a 200 by 100 rectangle: 2 > 1, so the width becomes 100
        // and x moves right by 50. In a 100 by 200 rectangle the height becomes 100 and y moves up
        // by 50.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r = Rect(r.x + (r.width - w) / 2, r.y, w, r.height);
        } else {
            const float h = r.width / aspect;
            r = Rect(r.x, r.y + (r.height - h) / 2, r.width, h);
        }
    }
    AddQuad(vertices, indices, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, color(), {uv.xMin(), uv.yMin()},
            {uv.xMax(), uv.yMax()});
}

void RawImage::set_texture(Texture* texture) {
    _texture = texture;
    SetVerticesDirty();
}
void RawImage::set_uvRect(Rect r) {
    _uvRect = r;
    SetVerticesDirty();
}
Texture* RawImage::mainTexture() const {
    return _texture ? _texture.Get() : Graphic::mainTexture();
}

void RawImage::OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    const Rect r = rectTransform() ? rectTransform()->rect() : Rect();
    AddQuad(vertices, indices, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, color(), {_uvRect.xMin(), _uvRect.yMin()},
            {_uvRect.xMax(), _uvRect.yMax()});
}

Rect RectMask2D::screenRect() const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return {};
    auto corners = rt->GetWorldCorners();
    const Canvas* canvas = sceneObject()->GetComponentInParent<Canvas>();
    // With no event camera the world corners are already taken as screen pixels.
    if (Camera* camera = canvas ? canvas->eventCamera() : nullptr)
        for (Vector3& c : corners) c = camera->WorldToScreenPoint(c);
    // Both ends start at a real corner; starting from zero would stretch the box to the screen's
    // origin. A rotated mask gives the upright box around it, which is larger than the mask
    // itself.
    Vector2 lo{corners[0].x, corners[0].y}, hi = lo;
    for (const Vector3& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace Tessel
