// physics.ray: a ray down onto a ground of 100,000 triangles through the engine, against the same
// ray cast straight into a collision world holding the same triangles.
#include <btBulletCollisionCommon.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "support/Measure.h"

using namespace Tessel;

// Casts the same 20,000 downward rays at one triangle mesh twice, through the engine's physics and
// through a bare Bullet collision world, and reports the engine's time over the bare time. Both
// sides are built from the same vertex and index vectors, and both take their ray origins from one
// function. A ratio of 1 would mean that the engine adds nothing to the cast.
int main() {
    // A rolling ground of 224 x 224 squares, two triangles each: 100,352 triangles over 224 m.
    const int n = 224;
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            vertices.emplace_back(static_cast<float>(x), 0.3f * std::sin(x * 0.3f) * std::cos(z * 0.2f),
                                  static_cast<float>(z));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Vertices lie in rows of n + 1 = 225. The square at x = 2, z = 1 has a = 227, b =
            // 228, c = 452 and d = 453. Its two triangles share the edge from b to c and wind the
            // same way, facing up.
            int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }

    SceneObject* ground = SceneObject::Create("ground");
    ground->AddComponent<MeshCollider>()->SetTriangles(vertices, indices);

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // Bullet reads the indices and vertices in place and makes no copy, so both vectors must stay
    // alive and unresized while the shape is in use.
    btTriangleIndexVertexArray triangles(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                         static_cast<int>(vertices.size()), &vertices[0].x, sizeof(Vector3));
    btBvhTriangleMeshShape shape(&triangles, true);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    // The shape must be set by now, because adding the object computes its bounds from it.
    world.addCollisionObject(&object);

    const int rays = 20000;
    // Origins stay between 1.5 and 200.5 on both axes, inside the 224 m ground and well above it.
    // Ray 250 starts at x = 51.5, z = 3.5.
    auto at = [](int i) {
        return Vector3(1.5f + static_cast<float>(i % 200), 50, 1.5f + static_cast<float>(i / 100 % 200));
    };
    VeskBench::Rounds engine = VeskBench::Time(7, [&] {
        RaycastHit hit;
        for (int i = 0; i < rays; ++i) benchmark::DoNotOptimize(Physics::Raycast(at(i), Vector3::down(), hit, 100));
    });
    VeskBench::Rounds bare = VeskBench::Time(7, [&] {
        for (int i = 0; i < rays; ++i) {
            Vector3 o = at(i);
            btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 100, o.z);
            // A new callback for each ray, since it keeps the closest hit so far and an old one
            // would cut the next ray short.
            btCollisionWorld::ClosestRayResultCallback nearest(from, to);
            world.rayTest(from, to, nearest);
            benchmark::DoNotOptimize(nearest.m_closestHitFraction);
        }
    });
    return VeskBench::Report("physics.ray", engine / bare, 2.0);
}
