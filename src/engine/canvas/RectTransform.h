#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Transform.h"

namespace Tessel {

class Camera;

/// The transform of an interface element: a rectangle placed by anchors in its parent's rectangle
/// (0..1 each way), a pivot in its own (0..1), a size beyond what the anchors span, and the pivot's
/// offset from the anchors' reference point. Adding one to an object replaces its plain transform.
/// The local position follows from these whenever the element or its parent's rectangle changes.
/// Main thread only.
class RectTransform : public Transform {
public:
    RectTransform() { WatchLocalChanges(); }

    Vector2 anchorMin() const { return _anchorMin; }
    void set_anchorMin(Vector2 v);
    Vector2 anchorMax() const { return _anchorMax; }
    void set_anchorMax(Vector2 v);
    Vector2 pivot() const { return _pivot; }
    void set_pivot(Vector2 v);
    Vector2 sizeDelta() const { return _sizeDelta; }
    void set_sizeDelta(Vector2 v);
    Vector2 anchoredPosition() const;
    void set_anchoredPosition(Vector2 v);
    /// The rectangle in local space, the pivot at the origin.
    Rect rect() const;
    void SetSizeWithCurrentAnchors(std::int32_t axis, float size);
    /// Four corners in world space, from the lower left round.
    std::vector<Vector3> GetWorldCorners() const;

    /// The point of the rectangle's plane under a screen point, in local space: along the
    /// camera's ray, or straight on when there is no camera (an overlay, whose space is the
    /// screen's pixels). Empty when the plane is seen edge on or lies behind the camera.
    std::optional<Vector2> ScreenPointToLocalPoint(Vector2 screenPoint, const Camera* camera) const;
    /// Whether the rectangle covers the screen point, seen as ScreenPointToLocalPoint sees it.
    bool ContainsScreenPoint(Vector2 screenPoint, const Camera* camera) const;

    /// Counts the changes of the rectangle itself (its size, or where the pivot puts it), not of
    /// its place: what is drawn in it is built again only for these.
    std::uint64_t shapeVersion() const { return _shapeVersion; }

protected:
    void OnLocalChanged() override;
    void OnParentChanged(bool worldPositionStays) override;

private:
    friend void DescribeRectTransform(TypeRegistry& types);
    Rect ParentRect() const;
    void Place();
    void NoteShape(const Rect& parent);

    Vector2 _anchorMin{0.5f, 0.5f}, _anchorMax{0.5f, 0.5f}, _pivot{0.5f, 0.5f}, _sizeDelta{100, 100};
    Vector2 _anchoredPosition;
    std::uint64_t _shapeVersion = 1;
    Rect _shape;                     // the rectangle when last placed
    static inline int _placing = 0;  // placing from the anchors: local moves are not the user's
};

}  // namespace Tessel
