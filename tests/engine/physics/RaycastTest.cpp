/*
 * Casts rays, most of them straight down from height 10, at ground meshes, boxes and capsules, and
 * checks the height, distance and collider that come back. Shapes are set up through components,
 * so the tests also cover what moves or removes a shape: its transform, layer, active state,
 * copying, and loading from a template. The same queries are then made from Lua. Expected heights
 * follow from a shape's centre plus half its scaled height.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonValue.h"
#include "engine/assets/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/Mesh.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;

namespace {

/// A flat square of ground, 2 * half metres wide, at height 0.
MeshCollider* Ground(float half, std::int32_t layer = 0) {
    SceneObject* o = SceneObject::Create("ground");
    o->set_layer(layer);
    auto* mesh = o->AddComponent<MeshCollider>();
    // The winding matters for the normal: with corners 0, 2, 1 the cross product of the edges 0-2
    // and 0-1 points along +y, which is the up normal the raycast test expects.
    mesh->SetTriangles({{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}}, {0, 2, 1, 0, 3, 2});
    return mesh;
}

// The size is left at its default, a cube of side 1, so the top face is half a unit above the
// given position.
BoxCollider* Box(Vector3 at, std::int32_t layer) {
    SceneObject* o = SceneObject::Create("box");
    o->set_layer(layer);
    o->transform()->set_position(at);
    return o->AddComponent<BoxCollider>();
}

}  // namespace

TEST(Raycast, FindsTheNearestHitOnTheLayersAsked) {
    Ground(50);
    BoxCollider* box = Box({0, 2, 0}, 3);  // top face at 2.5
    const struct {
        Vector3 origin;
        float maxDistance;
        std::int32_t mask;
        bool hit;
        float y;
    } cases[] = {
        {{0, 10, 0}, Physics::Infinity, Physics::AllLayers, true, 2.5f},
        {{0, 10, 0}, Physics::Infinity, ~(1 << 3), true, 0},  // the box's layer left out
        {{0, 10, 0}, 9, 1 << 0, false, 0},                    // too short to reach the ground
        {{20, 10, 0}, 1e30f, Physics::AllLayers, true, 0},    // a very long ray still lands
        {{80, 10, 0}, Physics::Infinity, Physics::AllLayers, false, 0},
    };
    // The first row, for example, must hit at 2.5 and report a distance of 10 - 2.5 = 7.5. In rows
    // that expect a miss y has no meaning and is not compared.
    for (const auto& c : cases) {
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(c.origin, Vector3::down(), hit, c.maxDistance, c.mask), c.hit) << ToString(c.origin);
        if (!c.hit) continue;
        EXPECT_NEAR(hit.point.y, c.y, 1e-4) << ToString(c.origin);
        EXPECT_NEAR(hit.distance, c.origin.y - c.y, 1e-4);
        EXPECT_EQ(hit.normal, Vector3::up());
    }
    RaycastHit hit;
    // Called without distance and mask, the ray must still see the box on layer 3 and prefer it to
    // the ground below.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, box);
}

TEST(Raycast, CollidersFollowTheirTransformAndActiveState) {
    Ground(50);
    BoxCollider* box = Box({0, 2, 0}, 1);
    Transform* t = box->transform();
    RaycastHit hit;

    t->set_position({10, 2, 0});
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4);
    // The old place must be empty as well, so that the ray there falls through to the ground.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4);

    t->set_localScale({1, 4, 1});  // now from 0 to 4
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 4, 1e-4);

    // The long side now spans x from 8 to 12, so a ray at 11.5 hits, and the top is half a unit
    // above the centre at 2.
    t->set_eulerAngles({0, 0, 90});  // lying down: 4 wide along x, 1 high
    ASSERT_TRUE(Physics::Raycast({11.5f, 10, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4);

    // The centre is in local space. The turn is about z and the z scale is 1, so the box shifts by
    // 3 along world z and keeps its top at 2.5.
    box->set_center({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast({10, 10, 3}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4);

    // An inactive object, a disabled component and a destroyed object must each let the ray
    // through to the ground. Between them the box is switched back on, so that each state is
    // tested by itself.
    box->sceneObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast({10, 10, 3}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4);
    box->sceneObject()->SetActive(true);
    box->set_enabled(false);
    ASSERT_TRUE(Physics::Raycast({10, 10, 3}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4);
    box->set_enabled(true);
    EXPECT_TRUE(Physics::Raycast({10, 10, 3}, Vector3::down(), hit) && hit.collider == box);

    // Destroyed at once rather than at the end of a frame, so the next ray must already miss it.
    Object::DestroyImmediate(box->sceneObject());
    ASSERT_TRUE(Physics::Raycast({10, 10, 3}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4);
}

TEST(Raycast, AllHitsGiveOnePerColliderNearestFirst) {
    // A mesh crossed twice by the ray (two stacked floors) counts once, at its nearer floor.
    SceneObject* o = SceneObject::Create("floors");
    auto* floors = o->AddComponent<MeshCollider>();
    // Two squares in one mesh, at heights 0 and 3. The first four vertices form the lower floor
    // and the last four the upper.
    floors->SetTriangles(
        {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {-5, 3, -5}, {5, 3, -5}, {5, 3, 5}, {-5, 3, 5}},
        {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6});
    SceneObject* c = SceneObject::Create("pillar");
    c->transform()->set_position({0, 6, 0});
    auto* capsule = c->AddComponent<CapsuleCollider>();  // from 5 to 7
    BoxCollider* box = Box({0, 1, 0}, 2);

    // Down the ray the shapes are met at distances 3, 7 and 8.5, which is the order expected,
    // although they were created in another one.
    auto hits = Physics::RaycastAll({0, 10, 0}, Vector3::down());
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, capsule);
    EXPECT_NEAR(hits[0].point.y, 7, 1e-3);
    EXPECT_EQ(hits[1].collider, floors);
    EXPECT_NEAR(hits[1].point.y, 3, 1e-4);
    EXPECT_EQ(hits[2].collider, box);
    EXPECT_NEAR(hits[2].point.y, 1.5f, 1e-4);

    EXPECT_EQ(Physics::RaycastAll({0, 10, 0}, Vector3::down(), Physics::Infinity, 1 << 2).size(), 1u);
    // A ray of length 2 ends at height 8, still above the capsule's top at 7.
    EXPECT_TRUE(Physics::RaycastAll({0, 10, 0}, Vector3::down(), 2).empty());
}

TEST(Raycast, BadMeshesAndShapesAreRefused) {
    SceneObject* o = SceneObject::Create("bad");
    auto* mesh = o->AddComponent<MeshCollider>();
    // Three vertices allow the indices 0 to 2, so 3 is refused. The next two calls fail on a count
    // that is no multiple of three and on a negative index.
    EXPECT_THROW(mesh->SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}), ArgumentError);
    EXPECT_THROW(mesh->SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}), ArgumentError);
    EXPECT_THROW(mesh->SetTriangles({{0, 0, 0}}, {-1, 0, 0}), ArgumentError);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down()));  // an empty mesh is nothing to hit
    // Directions name an axis, 0 to 2.
    EXPECT_THROW(o->AddComponent<CapsuleCollider>()->set_direction(3), ArgumentError);
    // A zero vector points nowhere, so the answer is a miss and not an error.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::zero()));
}

TEST(Raycast, ScriptsCastRaysAndReadTheHit) {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterPhysicsTypes(types);
    Ground(50, 4);
    ScriptMachine lua;
    // Lua gets the success flag and the hit as two results. The crate is 2 high around height 1,
    // so its top is at 2. Masked to layer 4, the same ray passes it and reaches the ground 10
    // units down.
    lua.Run(R"lua(
        local V = Tessel.Vector3
        local box = Tessel.SceneObject("crate")
        box.transform.position = V(3, 1, 0)
        box.layer = 5
        box:AddComponent("Tessel.BoxCollider").size = V(2, 2, 2)
        local ok, hit = Tessel.Physics.Raycast(V(3, 10, 0), V(0, -1, 0))
        assert(ok and math.abs(hit.point.y - 2) < 1e-4, tostring(hit.point))
        assert(hit.transform == box.transform and hit.collider.size == V(2, 2, 2))
        ok, hit = Tessel.Physics.Raycast(V(3, 10, 0), V(0, -1, 0), 100, 1 << 4)
        assert(ok and math.abs(hit.point.y) < 1e-4 and math.abs(hit.distance - 10) < 1e-4)
        assert(#Tessel.Physics.RaycastAll(V(3, 10, 0), V(0, -1, 0)) == 2)
        assert(not Tessel.Physics.Raycast(V(3, 10, 0), V(0, 1, 0)))
    )lua",
            "=test");
}

TEST(Raycast, CopiesAndTemplatesCarryTheirShapes) {
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterPhysicsTypes(TypeRegistry::Instance());
    // A miss gives -1, which differs from the heights expected of the shapes here.
    auto heightUnder = [](float x) {
        RaycastHit hit;
        return Physics::Raycast({x, 10, 0}, Vector3::down(), hit) ? hit.point.y : -1.0f;
    };
    BoxCollider* box = Box({0, 0, 0}, 0);
    box->set_center({0, 1, 0});
    box->set_size({2, 2, 2});
    // The copy is moved 10 along x and must bring the changed centre and size with it: 1 + 2 / 2 =
    // 2 for both boxes.
    SceneObject::Instantiate(box->sceneObject())->transform()->set_position({10, 0, 0});

    auto* quad = Object::New<Mesh>();
    quad->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    quad->triangles = {0, 2, 1, 0, 3, 2};
    SceneObject* floor = SceneObject::Create("floor");
    floor->transform()->set_position({20, 0.5f, 0});
    floor->AddComponent<MeshCollider>()->set_sharedMesh(quad);
    SceneObject::Instantiate(floor)->transform()->set_position({30, 0.5f, 0});

    // A direction out of range from a template is held to the last axis rather than read past it.
    Template* ball = Template::FromDescription(
        ParseJson(R"({"components": [{"type": "Tessel.CapsuleCollider", "fields": {"radius": 2, "height": 1,
                      "direction": 7, "center": [0, 3, 0]}}]})"),
        nullptr, "ball");
    // Height 1 is less than twice the radius of 2, so nothing but a ball is left of the capsule
    // and its top is at 3 + 2 = 5.
    ball->Instantiate()->transform()->set_position({40, 0, 0});

    EXPECT_FLOAT_EQ(heightUnder(0), 2);
    EXPECT_FLOAT_EQ(heightUnder(10), 2);
    EXPECT_FLOAT_EQ(heightUnder(20), 0.5f);
    EXPECT_FLOAT_EQ(heightUnder(30), 0.5f);
    EXPECT_NEAR(heightUnder(40), 5, 1e-4);

    // Stored triangles that name missing vertices give no shape.
    Template* broken = Template::FromDescription(
        ParseJson(R"({"components": [{"type": "Tessel.MeshCollider", "fields": {"vertices": [[0, 0, 0]],
                      "indices": [0, 5, 9]}}]})"),
        nullptr, "broken");
    // Unlike SetTriangles, which throws on such indices, loading them from a template succeeds and
    // leaves a collider that rays pass.
    broken->Instantiate()->transform()->set_position({50, 0, 0});
    EXPECT_EQ(heightUnder(50), -1);
}
