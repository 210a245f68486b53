/*
 * Keeps the hierarchy and turns local placements into world ones on demand. Setters store local
 * values and go through Changed, which marks the subtree; localToWorldMatrix later recomputes what
 * is dirty, parents first, and caches it. World setters convert into the parent's space and then
 * take the same path. Two rules hold this together: a transform with a valid world matrix has
 * valid ones above it, and a marked subtree is dirty and flagged as changed throughout. Code that
 * writes local fields directly must call Changed afterwards.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/Scene.h"

namespace Tessel {

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return const_cast<Transform*>(t);
}

// Counts a transform as a child of itself, which is how SetParent also refuses to make one its own
// parent. Null gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // All checks come before the first change, so a refused call leaves the hierarchy as it was.
    if (parent && parent->IsChildOf(this)) throw ArgumentError("a transform cannot become a child of its own child");
    if (parent && parent->destroying()) throw DestroyedObjectError("the new parent has been destroyed");
    Vector3 position, scale;
    Quaternion rotation;
    // The world placement has to be read while the old parent is still linked.
    if (worldPositionStays) {
        position = this->position();
        rotation = this->rotation();
        scale = lossyScale();
    }
    SceneObject* owner = sceneObject();
    if (_parent)
        std::erase(_parent->_children, this);
    else if (owner->scene())
        owner->scene()->RemoveRoot(owner);
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
        // The whole subtree takes the new parent's scene. When the parent is removed instead, the
        // object stays in its scene and joins the roots.
        owner->SetSceneOfTree(parent->sceneObject()->scene());
    } else if (Scene* scene = owner->scene()) {
        scene->AddRoot(owner);
    }
    if (worldPositionStays) {
        // Under an unrotated parent at (1,0,0) with scale 2, a world position of (3,0,0) becomes
        // local (1,0,0), and a world scale of 1 becomes 0.5. Where the parent's scale is 0 no
        // division is possible, and the world scale is stored as the local one.
        _localPosition = parent ? parent->InverseTransformPoint(position) : position;
        _localRotation = parent ? Quaternion::Inverse(parent->rotation()) * rotation : rotation;
        Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
        auto safe = [](float s, float p) { return p != 0 ? s / p : s; };
        _localScale = {safe(scale.x, parentScale.x), safe(scale.y, parentScale.y), safe(scale.z, parentScale.z)};
    }
    OnParentChanged(worldPositionStays);
    // Needed even when the local values are kept, since the world ones now depend on another
    // parent. It also marks this subtree, so that a marked new parent has nothing unmarked below
    // it.
    Changed();
    owner->RefreshActivity();
}

Transform* Transform::GetChild(std::int32_t index) const {
    if (index < 0 || index >= childCount())
        throw IndexError("child " + std::to_string(index) + " of " + std::to_string(childCount()));
    return _children[static_cast<std::size_t>(index)];
}

// Takes the first child of each name and does not go back to try a later one of the same name. An
// empty path gives null, and a trailing slash is ignored: "Canvas/" finds Canvas.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : at->_children)
            if (child->sceneObject()->name() == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

std::int32_t Transform::GetSiblingIndex() const {
    if (_parent) {
        auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
        return static_cast<std::int32_t>(it - _parent->_children.begin());
    }
    if (Scene* scene = sceneObject()->scene()) {
        const auto& roots = scene->rootObjects();
        auto it = std::find(roots.begin(), roots.end(), sceneObject());
        return static_cast<std::int32_t>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(std::int32_t index) {
    if (_parent) {
        auto& list = _parent->_children;
        std::erase(list, this);
        // The index counts places after removal. In A, B, C, moving A to 2 leaves B, C and gives
        // B, C, A; an index of 3 is clamped to 2 with the same result.
        auto at = static_cast<std::size_t>(std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    } else if (Scene* scene = sceneObject()->scene()) {
        scene->MoveRoot(sceneObject(), static_cast<std::size_t>(std::max(0, index)));
    }
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(_parent ? _parent->childCount() : std::numeric_limits<std::int32_t>::max());
}

void Transform::DetachChildren() {
    // SetParent erases each child from _children, so a copy is walked.
    const auto children = _children;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

void Transform::set_localPosition(Vector3 p) {
    _localPosition = p;
    Changed();
}

void Transform::set_localRotation(Quaternion q) {
    _localRotation = q.normalized();
    Changed();
}

void Transform::set_localScale(Vector3 s) {
    _localScale = s;
    Changed();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (_worldDirty) {
        Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
        if (_parent) {
            _localToWorld = _parent->localToWorldMatrix() * local;
            // Kept apart from the matrix, whose axes also carry scale. The parent's values are
            // already valid here, so this call costs no second computation.
            _worldRotation = (_parent->rotation() * _localRotation).normalized();
        } else {
            _localToWorld = local;
            _worldRotation = _localRotation;
        }
        _worldDirty = false;
        _subtreeMarked = false;  // those above were computed first, and are no longer marked either
    }
    return _localToWorld;
}

Vector3 Transform::position() const {
    if (!_worldDirty) {
        const glm::vec4& t = _localToWorld.m[3];
        return {t.x, t.y, t.z};
    }
    // Scripts that move an object read its position and write it straight back: a dirty transform
    // is placed by its parent alone, without the rotation and scale of a matrix of its own. The
    // sum is the last column of the matrix product, term by term in its order, so that the result
    // is that matrix's to the bit.
    if (!_parent) return _localPosition;
    const glm::mat4& p = _parent->localToWorldMatrix().m;
    const glm::vec4 t = p[0] * _localPosition.x + p[1] * _localPosition.y + p[2] * _localPosition.z + p[3];
    return {t.x, t.y, t.z};
}

void Transform::set_position(Vector3 p) {
    // The local position is the one that the parent's matrix maps to p.
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    Changed();
}

Quaternion Transform::rotation() const {
    // Called for its effect: it brings _worldRotation up to date along with the matrix.
    localToWorldMatrix();
    return _worldRotation;
}

void Transform::set_rotation(Quaternion q) {
    // World rotation is the parent's times the local one, so the parent's inverse goes on the
    // left.
    _localRotation = (_parent ? Quaternion::Inverse(_parent->rotation()) * q : q).normalized();
    Changed();
}

Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    // Multiplies the local scales axis by axis and leaves rotations out: x scales of 2 under 3
    // give 6.
    for (const Transform* t = _parent; t; t = t->_parent) s = Vector3::Scale(s, t->_localScale);
    return s;
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    // A Self translation is turned by the rotation but not scaled, so its length is in world
    // units.
    set_position(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self)
        set_localRotation(_localRotation * q);
    else
        set_rotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    Vector3 p = position();
    Quaternion r = rotation();
    // The position swings about the point and the rotation turns by the same amount: half a turn
    // about the y axis through the origin takes (1,0,0) to (-1,0,0).
    set_position(point + q * (p - point));
    set_rotation(q * r);
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 direction = worldPosition - position();
    // Closer than about a millionth of a unit there is no usable direction, and the rotation
    // stays.
    if (direction.sqrMagnitude() < 1e-12f) return;
    set_rotation(Quaternion::LookRotation(direction, worldUp));
}

// Goes through both setters, so a watching subclass is told twice.
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    set_position(p);
    set_rotation(q);
}

void Transform::Changed() {
    // Told of every change, even the second of a frame: an interface rectangle derives its
    // anchored position from the local one each time.
    if (_watchesLocal) OnLocalChanged();
    MarkDirty();
}

void Transform::MarkDirty() {
    // Once a subtree is all marked, marking it again changes nothing: an animated chain of bones
    // costs a step per bone, not a walk below every bone.
    if (_subtreeMarked) return;
    _worldDirty = true;
    _hasChanged = true;
    // Siblings are asked for all at once, so that their memory comes in together, not in turn.
    if (_children.size() > 1)
        for (const Transform* child : _children) child->Prefetch();
    // Passes on the flags only; transforms below do not get OnLocalChanged.
    for (Transform* child : _children) child->MarkDirty();
    _subtreeMarked = true;
}

// Clearing must also unmark everything above, or the next MarkDirty from an ancestor would stop at
// its mark and never set this flag again. Setting the flag breaks no mark.
void Transform::set_hasChanged(bool changed) {
    _hasChanged = changed;
    // The subtrees above hold one transform that is no longer marked.
    if (!changed)
        for (Transform* t = this; t; t = t->_parent) t->_subtreeMarked = false;
}

void Transform::OnDestroyObject() {
    Component::OnDestroyObject();
}

void Transform::CheckDestroyable() const {
    const SceneObject* owner = sceneObject();
    // A plain transform that ReplaceTransform has swapped out passes, as it is no longer its
    // object's current one.
    if (owner && owner->transform() == this && !owner->destroying())
        throw Error("a transform goes only with its object: destroy the object instead");
}

}  // namespace Tessel
