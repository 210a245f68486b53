/*
 * Turns anchors, pivot, size and anchored position into a local position, and back. Each setter
 * stores its value and calls Place, which positions this element and then the RectTransforms
 * directly below it. A local move from elsewhere arrives in OnLocalChanged, which recomputes the
 * anchored position instead. The static _placing counter tells the two directions apart.
 */
#include "engine/canvas/RectTransform.h"

#include <cmath>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"

namespace Tessel {

Rect RectTransform::ParentRect() const {
    // A missing or plain parent yields the default Rect.
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

// Computed afresh up the chain of parents. With a parent 800 wide, anchors 0.25 to 0.75, sizeDelta
// 20 and pivot 0.5, w is 800 * 0.5 + 20 = 420 and x is -210.
Rect RectTransform::rect() const {
    const Rect p = ParentRect();
    const float w = p.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x;
    const float h = p.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y;
    return {-_pivot.x * w, -_pivot.y * h, w, h};
}

namespace {
/// The anchors' reference point in the parent's local space.
Vector2 Reference(const Rect& p, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot) {
    // The pivot picks the point between the anchors: for a parent from -400, 800 wide, and anchors
    // 0.25 to 0.75, pivot 0 gives -200 and pivot 0.5 gives 0.
    return {p.x + p.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
            p.y + p.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
}
}  // namespace

Vector2 RectTransform::anchoredPosition() const {
    return _anchoredPosition;
}

void RectTransform::set_anchoredPosition(Vector2 v) {
    _anchoredPosition = v;
    Place();
}

void RectTransform::NoteShape(const Rect& parent) {
    const float w = parent.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x;
    const float h = parent.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y;
    const Rect shape{-_pivot.x * w, -_pivot.y * h, w, h};
    // Exact comparison: a mere move leaves the version alone, so it causes no rebuild.
    if (shape == _shape) return;
    _shape = shape;
    ++_shapeVersion;
}

void RectTransform::Place() {
    const Rect parent = ParentRect();
    NoteShape(parent);
    const Vector2 ref = Reference(parent, _anchorMin, _anchorMax, _pivot);
    // A count and not a flag, because Place nests through the children: an inner call that ends
    // must not clear the mark of the outer one.
    ++_placing;
    set_localPosition({ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, localPosition().z});
    // Descent stops at a plain Transform, matching ParentRect, which looks no further than the
    // direct parent.
    for (Transform* child : children())
        if (auto* r = dynamic_cast<RectTransform*>(child)) r->Place();
    --_placing;
}

void RectTransform::set_anchorMin(Vector2 v) {
    _anchorMin = v;
    Place();
}
void RectTransform::set_anchorMax(Vector2 v) {
    _anchorMax = v;
    Place();
}
void RectTransform::set_pivot(Vector2 v) {
    _pivot = v;
    Place();
}

void RectTransform::set_sizeDelta(Vector2 v) {
    _sizeDelta = v;
    Place();  // children placed against this rectangle move with it
}

// Solves rect() for sizeDelta; axis 0 is width, any other value height. For size 500, parent width
// 800 and an anchor span of 0.5, d.x is 100.
void RectTransform::SetSizeWithCurrentAnchors(std::int32_t axis, float size) {
    const Rect p = ParentRect();
    Vector2 d = _sizeDelta;
    if (axis == 0)
        d.x = size - p.width * (_anchorMax.x - _anchorMin.x);
    else
        d.y = size - p.height * (_anchorMax.y - _anchorMin.y);
    set_sizeDelta(d);
}

std::vector<Vector3> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Matrix4x4& m = localToWorldMatrix();
    return {m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0}), m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0}),
            m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0}), m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0})};
}

void RectTransform::OnLocalChanged() {
    // Place has set the position from the anchored one, so deriving it back would be redundant and
    // could add rounding.
    if (_placing) return;
    // Moved directly (or re-parented): the anchored position follows the local one.
    const Rect parent = ParentRect();
    NoteShape(parent);
    const Vector2 ref = Reference(parent, _anchorMin, _anchorMax, _pivot);
    const Vector3 p = localPosition();
    _anchoredPosition = {p.x - ref.x, p.y - ref.y};
}

void RectTransform::OnParentChanged(bool worldPositionStays) {
    // Kept in local terms, a rectangle keeps its anchors, size and anchored position, which now
    // place it in the new parent's rectangle (a copy of a screen put under a layer, for one).
    if (!worldPositionStays) Place();
}

std::optional<Vector2> RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, const Camera* camera) const {
    Vector3 world{screenPoint.x, screenPoint.y, position().z};
    if (camera) {
        const Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
        const Vector3 normal = forward();
        const float facing = Vector3::Dot(ray.direction, normal);
        if (std::abs(facing) < 1e-6f) return std::nullopt;  // seen edge on
        // Both dot products change sign with the normal, so a rectangle seen from its back still
        // gives a positive distance.
        const float distance = Vector3::Dot(position() - ray.origin, normal) / facing;
        if (distance < 0) return std::nullopt;  // behind the camera
        world = ray.GetPoint(distance);
    }
    const Vector3 local = InverseTransformPoint(world);
    return Vector2{local.x, local.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint, const Camera* camera) const {
    const auto local = ScreenPointToLocalPoint(screenPoint, camera);
    return local && rect().Contains(*local);
}

void DescribeRectTransform(TypeRegistry& types) {
    // The properties run the setters, and so Place; the underscored fields name the stored members
    // themselves.
    DescribeComponent<RectTransform>(types, "Tessel.RectTransform")
        .Base<Transform>()
        .Property<&RectTransform::anchorMin, &RectTransform::set_anchorMin>("anchorMin")
        .Property<&RectTransform::anchorMax, &RectTransform::set_anchorMax>("anchorMax")
        .Property<&RectTransform::pivot, &RectTransform::set_pivot>("pivot")
        .Property<&RectTransform::sizeDelta, &RectTransform::set_sizeDelta>("sizeDelta")
        .Property<&RectTransform::anchoredPosition, &RectTransform::set_anchoredPosition>("anchoredPosition")
        .Property<&RectTransform::rect>("rect")
        .Method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
        .Method<&RectTransform::GetWorldCorners>("GetWorldCorners")
        .Method<&RectTransform::ScreenPointToLocalPoint>("ScreenPointToLocalPoint")
        .Method<&RectTransform::ContainsScreenPoint>("ContainsScreenPoint")
        .Field<&RectTransform::_anchorMin>("_anchorMin", Publish::No)
        .Field<&RectTransform::_anchorMax>("_anchorMax", Publish::No)
        .Field<&RectTransform::_pivot>("_pivot", Publish::No)
        .Field<&RectTransform::_sizeDelta>("_sizeDelta", Publish::No)
        .Field<&RectTransform::_anchoredPosition>("_anchoredPosition", Publish::No);
}

}  // namespace Tessel
