/*
 * Answers ray queries by handing them to Detail::CastRay, which fills a local list, and describes
 * the hit and the casts to Lua. Both Raycast forms share one path and take the front of that list,
 * while RaycastAll returns it whole.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Tessel {

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::int32_t layerMask) {
    std::vector<RaycastHit> hits;
    Detail::CastRay(origin, direction, maxDistance, layerMask, false, hits);
    // A miss overwrites the caller's hit with a default one, so no collider from an earlier cast
    // lingers in it.
    hit = hits.empty() ? RaycastHit{} : hits.front();
    return !hits.empty();
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::int32_t layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            std::int32_t layerMask) {
    std::vector<RaycastHit> hits;
    Detail::CastRay(origin, direction, maxDistance, layerMask, true, hits);
    return hits;
}

void DescribeRaycastHit(TypeRegistry& types) {
    // The transform is read through the collider, so a hit without one, as a miss leaves, gives
    // null.
    types.Class<RaycastHit>("Tessel.RaycastHit")
        .Constructor<>()
        .Field<&RaycastHit::point>("point")
        .Field<&RaycastHit::normal>("normal")
        .Field<&RaycastHit::distance>("distance")
        .Property<[](const RaycastHit& h) { return h.collider; }>("collider")
        .Property<[](const RaycastHit& h) { return h.collider ? h.collider->transform() : nullptr; }>("transform");
}

void DescribePhysics(TypeRegistry& types) {
    using Cast = bool (*)(Vector3, Vector3, RaycastHit&, float, std::int32_t);
    // A function pointer carries no default arguments, so each shorter call has its own lambda.
    // The hit is an output and takes no stack slot: Raycast(o, d, 50) passes three values, fits
    // the second overload and returns the boolean, then the hit.
    types.Class<Physics>("Tessel.Physics")
        .Function<[](Vector3 o, Vector3 d, RaycastHit& hit) { return Physics::Raycast(o, d, hit); }>("Raycast")
        .Function<[](Vector3 o, Vector3 d, RaycastHit& hit, float maxDistance) {
            return Physics::Raycast(o, d, hit, maxDistance);
        }>("Raycast")
        .Function<static_cast<Cast>(&Physics::Raycast)>("Raycast")
        .Function<[](Vector3 o, Vector3 d) { return Physics::RaycastAll(o, d); }>("RaycastAll")
        .Function<[](Vector3 o, Vector3 d, float maxDistance) { return Physics::RaycastAll(o, d, maxDistance); }>(
            "RaycastAll")
        .Function<&Physics::RaycastAll>("RaycastAll")
        .StaticProperty<[] { return Physics::AllLayers; }>("AllLayers");
}

}  // namespace Tessel
