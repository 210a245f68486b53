#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

enum class Space : std::uint8_t { World, Self };

/// Position, rotation and scale of a scene object, relative to its parent; the hierarchy itself
/// (parent and ordered children) lives here. World values are computed when read, and only again
/// after something above has changed. Main thread only.
class Transform : public Component {
public:
    Transform* parent() const { return _parent; }
    /// Re-parents; with `worldPositionStays` the world placement is kept, else the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void set_parent(Transform* parent) { SetParent(parent, true); }
    Transform* root() const;

    std::int32_t childCount() const { return static_cast<std::int32_t>(_children.size()); }
    /// Raises IndexError when there is no such child.
    Transform* GetChild(std::int32_t index) const;
    const std::vector<Transform*>& children() const { return _children; }
    /// The descendant at a path of child names ("Canvas/TopLayer"), or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    std::int32_t GetSiblingIndex() const;
    void SetSiblingIndex(std::int32_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    Vector3 localPosition() const { return _localPosition; }
    void set_localPosition(Vector3 p);
    Quaternion localRotation() const { return _localRotation; }
    void set_localRotation(Quaternion q);
    Vector3 localScale() const { return _localScale; }
    void set_localScale(Vector3 s);
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
    /// The world scale, as far as a scale can be told apart from rotations.
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    void set_forward(Vector3 f) { set_rotation(Quaternion::LookRotation(f)); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    /// Set whenever the transform or one above it changes; cleared by whoever watches it.
    bool hasChanged() const { return _hasChanged; }
    void set_hasChanged(bool changed);

    /// Set when world values must be computed again; for subclasses that keep derived geometry.
    bool worldDirty() const { return _worldDirty; }

    /// Starts fetching into the processor's cache what a change of the local placement touches,
    /// so that whoever is about to change many transforms (an animator its bones) does not wait
    /// for each in turn. Changes nothing.
    void Prefetch() const { __builtin_prefetch(&_children, 1); }
    /// Where moving this transform and reading its world placement reach: for whoever keeps a
    /// crowd's addresses to fetch them ahead of its next frame. Addresses only, which stay safe to
    /// fetch (never to read) once the transform has gone.
    std::array<const void*, 3> placementLines() const { return {&_children, &_localToWorld, &_worldRotation}; }

protected:
    /// Called when this transform's own placement has been set (by any setter or a new parent),
    /// every time, but not when one above it moves; only for subclasses that asked for it by
    /// WatchLocalChanges. Plain transforms are never called, which keeps a walk down a tree of
    /// them to the transforms themselves.
    virtual void OnLocalChanged() {}
    void WatchLocalChanges() { _watchesLocal = true; }
    /// Called by SetParent once the parent is set and the placement kept as asked.
    virtual void OnParentChanged(bool /*worldPositionStays*/) {}
    void OnDestroyObject() override;
    /// An object's own transform goes only with the object.
    void CheckDestroyable() const override;

private:
    friend class SceneObject;

    /// This transform's own placement was set: tells a watching subclass, then marks the subtree.
    void Changed();
    void MarkDirty();

    // What a change, a walk down the tree and an animated bone touch lies in one cache line of
    // its own: a crowd of transforms is walked every frame, and there a line fetched costs more
    // than the work done on it.
    alignas(64) std::vector<Transform*> _children;
    Transform* _parent = nullptr;
    Quaternion _localRotation;
    Vector3 _localPosition;
    mutable bool _worldDirty = true;
    bool _hasChanged = true;
    mutable bool _subtreeMarked = false;  // this and every transform below are dirty and changed
    bool _watchesLocal = false;
    // The world placement, in the line after (what drawing reads), then the rest of what
    // computing it reads and writes.
    mutable Matrix4x4 _localToWorld;
    Vector3 _localScale{1, 1, 1};
    mutable Quaternion _worldRotation;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : _transform->children())
        if (T* found = child->sceneObject()->GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !_activeInHierarchy) return found;
    for (T* c : GetComponents<T>()) found.push_back(c);
    for (Transform* child : _transform->children()) {
        auto more = child->sceneObject()->GetComponentsInChildren<T>(includeInactive);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = _transform; t; t = t->parent())
        if (T* found = t->sceneObject()->GetComponent<T>()) return found;
    return nullptr;
}

}  // namespace Tessel
