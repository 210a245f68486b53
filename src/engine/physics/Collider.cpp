/*
 * Answers ray casts against boxes, capsules and triangle meshes by mirroring enabled colliders
 * into one Bullet collision world. Each collider owns a body with its Bullet object and shape;
 * enabling builds a missing shape and adds the body, disabling or destroying takes it out. Moves
 * are not tracked as they happen: a cast first places the bodies again, rebuilding a shape whose
 * scale changed, and then runs the ray. The world keeps plain pointers to bodies, so a collider
 * must leave it before it dies.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/CollisionWorld.h"
#include "engine/render/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

namespace Detail {

// The Bullet side of one collider. `placedAt` and `scale` record what it was last placed and built
// for, and `placed` says whether that placement still holds. The object only points at `shape`, so
// a new shape must be followed by `setCollisionShape`.
struct ColliderBody {
    Collider* owner = nullptr;
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    // A mesh keeps its unscaled tree; the scaled wrapper above is rebuilt when the scale changes.
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> tree;
    Matrix4x4 placedAt;
    Vector3 scale{1, 1, 1};
    bool inWorld = false, placed = false;
};

namespace {

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

/// The world of every enabled collider. Made on first use and kept for the run.
class CollisionWorld {
public:
    static CollisionWorld& Instance() {
        static CollisionWorld world;
        return world;
    }

    // Passes over a body that is already in or has no shape. Placing comes first, so that Bullet
    // takes the first bounding box from the current transform.
    void Add(ColliderBody& body) {
        if (body.inWorld || !body.shape) return;
        body.placed = false;
        Place(body);
        _world.addCollisionObject(&body.object);
        _bodies.push_back(&body);
        body.inWorld = true;
    }
    void Remove(ColliderBody& body) {
        if (!body.inWorld) return;
        _world.removeCollisionObject(&body.object);
        std::erase(_bodies, &body);
        body.inWorld = false;
    }

    /// Moves the body to its transform; a change of scale rebuilds the shape.
    void Place(ColliderBody& body) {
        const Transform* t = body.owner->transform();
        const Matrix4x4& m = t->localToWorldMatrix();
        // An unmoved body costs one matrix comparison. Code that changes the centre or the shape's
        // parameters must clear `placed`, or this return hides the change.
        if (body.placed && m.m == body.placedAt.m) return;
        Vector3 scale = t->lossyScale();
        scale = {std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
        if (!(scale == body.scale)) {
            body.scale = scale;
            // `Reshape` would not do here: it can add or remove bodies while `Cast` walks
            // `_bodies`, and it calls `Place` itself.
            body.owner->RebuildShape();
        }
        Quaternion r = t->rotation();
        // The matrix scales the centre too: (0, 1, 0) on an unrotated object scaled by 2 lies 2
        // above its position. The Bullet transform gets no scale, as the shape already carries it.
        Vector3 origin = m.MultiplyPoint3x4(body.owner->center());
        body.object.setWorldTransform(btTransform(btQuaternion(r.x, r.y, r.z, r.w), ToBt(origin)));
        body.placedAt = m;
        body.placed = true;
        if (body.inWorld) _world.updateSingleAabb(&body.object);
    }

    // `hits` is cleared in any case, and stays empty for a zero direction, an empty world, or a
    // distance that is zero, negative or NaN.
    void Cast(Vector3 origin, Vector3 direction, float maxDistance, std::int32_t layerMask, bool all,
              std::vector<RaycastHit>& hits) {
        hits.clear();
        Vector3 dir = direction.normalized();
        if (_bodies.empty() || dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return;
        for (ColliderBody* body : _bodies) Place(*body);
        // Bullet finds nothing along an endless ray: it ends just past the farthest collider.
        btVector3 low, high;
        _broadphase.getBroadphaseAabb(low, high);
        // The farthest corner of the world's bounds limits the ray, so the bodies must be placed
        // before this. From (0, 0, 0) with bounds (-1, -1, -1) to (1, 1, 1), `reach` is about
        // 1.73: an infinite `maxDistance` gives a length of about 2.73, while one of 2 stays 2.
        float reach = 0;
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 c(corner & 1 ? high.x() : low.x(), corner & 2 ? high.y() : low.y(),
                      corner & 4 ? high.z() : low.z());
            reach = std::max(reach, Vector3::Distance(origin, c));
        }
        float length = std::min(maxDistance, reach + 1);
        btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

        // Bit n of the mask admits layer n, so 5 admits layers 0 and 2. The unsigned cast makes
        // the shift bring in zeros for a negative mask.
        auto wanted = [layerMask](const btCollisionObject* o) {
            auto* body = static_cast<ColliderBody*>(o->getUserPointer());
            std::int32_t layer = body->owner->sceneObject()->layer();
            return (static_cast<std::uint32_t>(layerMask) >> layer & 1u) != 0;
        };
        auto hitOf = [&](const btCollisionObject* o, float fraction, const btVector3& normal) {
            auto* body = static_cast<ColliderBody*>(o->getUserPointer());
            RaycastHit hit;
            // The fraction is of the shortened ray, hence `length` and not `maxDistance`: 0.25 of
            // a length of 8 is a distance of 2.
            hit.distance = fraction * length;
            hit.point = origin + dir * hit.distance;
            hit.normal = FromBt(normal.normalized());
            hit.collider = body->owner;
            return hit;
        };

        if (!all) {
            struct Nearest : btCollisionWorld::ClosestRayResultCallback {
                using ClosestRayResultCallback::ClosestRayResultCallback;
                decltype(wanted)* filter = nullptr;
                // Filtering before the shape is tested keeps a collider on an unwanted layer from
                // hiding one behind it.
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    return ClosestRayResultCallback::needsCollision(proxy) &&
                           (*filter)(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                }
            } nearest(from, to);
            nearest.filter = &wanted;
            _world.rayTest(from, to, nearest);
            if (nearest.hasHit())
                hits.push_back(
                    hitOf(nearest.m_collisionObject, nearest.m_closestHitFraction, nearest.m_hitNormalWorld));
            return;
        }

        // A mesh reports every triangle it crosses: only the nearest counts for each collider.
        struct Every : btCollisionWorld::RayResultCallback {
            decltype(wanted)* filter = nullptr;
            std::vector<std::pair<const btCollisionObject*, std::pair<float, btVector3>>> found;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return RayResultCallback::needsCollision(proxy) &&
                       (*filter)(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
                btVector3 normal = normalInWorldSpace
                                       ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                auto same = std::find_if(found.begin(), found.end(),
                                         [&](const auto& f) { return f.first == r.m_collisionObject; });
                if (same == found.end())
                    found.push_back({r.m_collisionObject, {r.m_hitFraction, normal}});
                else if (r.m_hitFraction < same->second.first)
                    same->second = {r.m_hitFraction, normal};
                m_collisionObject = r.m_collisionObject;
                // The closest fraction is not lowered here, so it keeps its starting value of 1
                // and Bullet goes on to report colliders behind the first.
                return m_closestHitFraction;
            }
        } every;
        every.filter = &wanted;
        _world.rayTest(from, to, every);
        for (const auto& [object, at] : every.found) hits.push_back(hitOf(object, at.first, at.second));
        std::sort(hits.begin(), hits.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    }

private:
    CollisionWorld() : _dispatcher(&_configuration), _world(&_dispatcher, &_broadphase, &_configuration) {}

    // The order of declaration matters: the dispatcher and the world are built with pointers to
    // members above them, and are destroyed before those.
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btCollisionWorld _world;
    std::vector<ColliderBody*> _bodies;
};

}  // namespace

void CastRay(Vector3 origin, Vector3 direction, float maxDistance, std::int32_t layerMask, bool all,
             std::vector<RaycastHit>& hits) {
    CollisionWorld::Instance().Cast(origin, direction, maxDistance, layerMask, all, hits);
}

}  // namespace Detail

Collider::Collider() : _body(std::make_unique<Detail::ColliderBody>()) {
    _body->owner = this;
    _body->object.setUserPointer(_body.get());
}

// Defined here because the header only declares `ColliderBody`, and `unique_ptr` needs the whole
// type to delete it.
Collider::~Collider() = default;

void Collider::set_center(Vector3 c) {
    _center = c;
    _body->placed = false;
}

// Builds for the scale last recorded, then settles membership: without a shape the body leaves the
// world, a body already in it is placed again to refresh its bounding box, and an enabled collider
// that had no shape until now joins. `Place` corrects a scale that has changed meanwhile.
void Collider::Reshape() {
    auto& world = Detail::CollisionWorld::Instance();
    BuildShape(*_body);
    _body->object.setCollisionShape(_body->shape.get());
    _body->placed = false;
    if (!_body->shape)
        world.Remove(*_body);
    else if (_body->inWorld)
        world.Place(*_body);
    else if (isActiveAndEnabled())
        world.Add(*_body);
}

void Collider::RebuildShape() {
    BuildShape(*_body);
    _body->object.setCollisionShape(_body->shape.get());
}

// The scale is recorded before building, so that `Place` inside `Add` does not build a second
// time. A mesh without triangles still has no shape here, and `Add` passes it over.
void Collider::OnEnable() {
    if (!_body->shape) {
        _body->scale = transform()->lossyScale();
        _body->scale = {std::abs(_body->scale.x), std::abs(_body->scale.y), std::abs(_body->scale.z)};
        BuildShape(*_body);
        _body->object.setCollisionShape(_body->shape.get());
    }
    Detail::CollisionWorld::Instance().Add(*_body);
}

void Collider::OnDisable() {
    Detail::CollisionWorld::Instance().Remove(*_body);
}

void Collider::OnDestroyObject() {
    Detail::CollisionWorld::Instance().Remove(*_body);
    Component::OnDestroyObject();
}

void BoxCollider::set_size(Vector3 s) {
    _size = s;
    if (body()->shape) Reshape();
}

// Bullet takes half extents: size (2, 1, 1) at scale (3, 1, 1) gives (3, 0.5, 0.5).
void BoxCollider::BuildShape(Detail::ColliderBody& body) {
    Vector3 half = Vector3::Scale(_size, body.scale) * 0.5f;
    body.shape = std::make_unique<btBoxShape>(btVector3(std::abs(half.x), std::abs(half.y), std::abs(half.z)));
    body.shape->setMargin(0);
}

void CapsuleCollider::set_radius(float r) {
    _radius = r;
    if (body()->shape) Reshape();
}

void CapsuleCollider::set_height(float h) {
    _height = h;
    if (body()->shape) Reshape();
}

void CapsuleCollider::set_direction(std::int32_t d) {
    if (d < 0 || d > 2) throw ArgumentError("a capsule's direction is 0, 1 or 2, not " + std::to_string(d));
    _direction = d;
    if (body()->shape) Reshape();
}

// The height scales along the capsule's axis, the radius by the larger of the other two scales,
// and Bullet wants the height without the caps. Radius 0.5, height 2, direction 1 and scale (1, 3,
// 2) give a radius of 0.5 * 2 = 1 and a straight part of 2 * 3 - 2 * 1 = 4.
void CapsuleCollider::BuildShape(Detail::ColliderBody& body) {
    const Vector3 s = body.scale;
    const std::int32_t d = std::clamp(_direction, 0, 2);  // a stored direction is not checked on its way in
    float along = s[d];
    float across = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
    float radius = std::max(0.0f, _radius * across);
    float straight = std::max(0.0f, _height * along - 2 * radius);
    if (d == 0)
        body.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
    else if (d == 1)
        body.shape = std::make_unique<btCapsuleShape>(radius, straight);
    else
        body.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
}

// The checks come before any member changes, so a raised error leaves the old triangles in place.
void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<std::int32_t> indices) {
    if (indices.size() % 3 != 0)
        throw ArgumentError("a mesh takes three indices a triangle, not " + std::to_string(indices.size()));
    for (std::int32_t i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
            throw ArgumentError("vertex index " + std::to_string(i) + " out of range for " +
                                std::to_string(vertices.size()) + " vertices");
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    body()->tree.reset();
    // An enabled mesh without triangles has no shape, so being enabled must also lead to
    // `Reshape`, which then adds it to the world.
    if (body()->shape || isActiveAndEnabled()) Reshape();
}

void MeshCollider::set_sharedMesh(Mesh* mesh) {
    _sharedMesh = mesh;
    _vertices.clear();
    // With its own triangles gone, the collider copies those of the new mesh at the next build; a
    // null mesh leaves it without a shape.
    _indices.clear();
    body()->tree.reset();
    if (body()->shape || isActiveAndEnabled()) Reshape();
}

namespace {

bool Whole(std::span<const Vector3> vertices, std::span<const std::int32_t> indices) {
    return indices.size() % 3 == 0 && std::all_of(indices.begin(), indices.end(), [&vertices](std::int32_t i) {
               return i >= 0 && static_cast<std::size_t>(i) < vertices.size();
           });
}

}  // namespace

// The collider's own triangles win over the shared mesh, which is copied only while there are
// none. Once copied, later edits to that mesh go unseen until `set_sharedMesh` is called again.
void MeshCollider::BuildShape(Detail::ColliderBody& body) {
    if (_indices.empty() && _sharedMesh && Whole(_sharedMesh->vertices, _sharedMesh->triangles)) {
        _vertices = _sharedMesh->vertices;
        _indices = _sharedMesh->triangles;
        body.tree.reset();
    }
    if (!Whole(_vertices, _indices)) {  // stored triangles are not checked on their way in
        _vertices.clear();
        _indices.clear();
        body.tree.reset();
    }
    body.shape.reset();
    if (_indices.empty()) {
        body.tree.reset();
        body.triangles.reset();
        return;
    }
    // The tree reads `_vertices` and `_indices` in place through `triangles`, so whatever replaces
    // them must also reset it. It holds unscaled points, which lets a change of scale reuse it
    // under a new wrapper.
    if (!body.tree) {
        body.triangles = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(_indices.size() / 3), _indices.data(), static_cast<int>(3 * sizeof(std::int32_t)),
            static_cast<int>(_vertices.size()), &_vertices[0].x, static_cast<int>(sizeof(Vector3)));
        body.tree = std::make_unique<btBvhTriangleMeshShape>(body.triangles.get(), true);
    }
    body.shape = std::make_unique<btScaledBvhTriangleMeshShape>(body.tree.get(),
                                                                btVector3(body.scale.x, body.scale.y, body.scale.z));
}

}  // namespace Tessel

namespace Tessel {

// Stored fields reach the members without running the setters, which is why `BuildShape` clamps
// the direction and checks the triangles again.
void DescribeColliders(TypeRegistry& types) {
    DescribeComponent<Collider>(types, "Tessel.Collider")
        .Base<Component>()
        .Property<&Collider::center, &Collider::set_center>("center")
        // Stored under the same names, so that scenes, templates and copies carry colliders whole;
        // the shape is built from them when the collider is first enabled.
        .Field<&Collider::_center>("center", Publish::No);
    DescribeComponent<BoxCollider>(types, "Tessel.BoxCollider")
        .Base<Collider>()
        .Property<&BoxCollider::size, &BoxCollider::set_size>("size")
        .Field<&BoxCollider::_size>("size", Publish::No);
    DescribeComponent<CapsuleCollider>(types, "Tessel.CapsuleCollider")
        .Base<Collider>()
        .Property<&CapsuleCollider::radius, &CapsuleCollider::set_radius>("radius")
        .Property<&CapsuleCollider::height, &CapsuleCollider::set_height>("height")
        .Property<&CapsuleCollider::direction, &CapsuleCollider::set_direction>("direction")
        .Field<&CapsuleCollider::_radius>("radius", Publish::No)
        .Field<&CapsuleCollider::_height>("height", Publish::No)
        .Field<&CapsuleCollider::_direction>("direction", Publish::No);
    DescribeComponent<MeshCollider>(types, "Tessel.MeshCollider")
        .Base<Collider>()
        .Method<&MeshCollider::SetTriangles>("SetTriangles")
        .Property<&MeshCollider::sharedMesh, &MeshCollider::set_sharedMesh>("sharedMesh")
        .Field<&MeshCollider::_sharedMesh>("sharedMesh", Publish::No)
        .Field<&MeshCollider::_vertices>("vertices", Publish::No)
        .Field<&MeshCollider::_indices>("indices", Publish::No);
}

}  // namespace Tessel
