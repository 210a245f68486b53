/*
 * Tests small helpers for vectors, object trees, members reached by name and mesh bounds. The
 * vector and bounds helpers are called from C++, while the tree and member helpers run from Lua,
 * so that argument conversion and error messages are covered as well. For the Lua tests the
 * fixture describes a component, Marker, in the type registry after the engine's own types;
 * scripts then add it to objects by its registered name.
 */
#include <gtest/gtest.h>

#include "LuaFixture.h"
#include "base/BoundsHelper.h"
#include "base/GameObjectExtensions.h"
#include "base/TransformUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

using Tessel::Vector3;
using Vesk::VeskEngine::Base::GameObjectExtensions;
using Vesk::VeskEngine::Base::TransformUtil;

TEST(TransformUtil, TurnsExactlyAtHalfAndNoTurn) {
    // rotateByDir applies the turn that takes +Z to the given direction: {0, 0, 1} changes
    // nothing, {0, 0, -1} is a half turn that sends {1, 0, 0} to {-1, 0, 0}, and {1, 0, 0} sends
    // {0, 0, 2} to {2, 0, 0}. With rotateByAngle a half turn goes about Y even though X is given,
    // so {1, 2, 3} keeps its y and becomes {-1, 2, -3}.
    const struct {
        Vector3 got, expected;
    } cases[] = {
        {TransformUtil::rotateByDir({1, 0, 0}, {0, 0, -1}), {-1, 0, 0}},
        {TransformUtil::rotateByDir({1, 2, 3}, {0, 0, 1}), {1, 2, 3}},
        {TransformUtil::rotateByDir({0, 0, 2}, {1, 0, 0}), {2, 0, 0}},
        {TransformUtil::rotateByAngle(180, {1, 2, 3}, {1, 0, 0}), {-1, 2, -3}},  // whatever the axis
        {TransformUtil::rotateByAngle(0, {1, 2, 3}, {0, 1, 0}), {1, 2, 3}},
        {TransformUtil::rotateByAngle(90, {1, 0, 0}, {0, 1, 0}), {0, 0, -1}},
        {TransformUtil::rotateByAngle(90, {0, 1, 0}, {1, 0, 0}), {0, 0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << Tessel::ToString(c.got) << " for " << Tessel::ToString(c.expected);
}

namespace {

// Has a member of each kind that lookup by name must tell apart: a published and an unpublished
// field, a static field, methods and a static function.
struct Marker : Tessel::Component {
    float speed = 2;
    int hidden = 7;  // described, but not published
    static inline std::string kind = "marker";
    // Returns the new speed, so one call shows both the result and the change: 5 plus 1.5 gives
    // 6.5.
    float Faster(float by) { return speed += by; }
    // The message must come through TryInvoke as a raised error, not as a false result.
    void Fail() { throw Tessel::ArgumentError("no way"); }
    int Twice(int n) { return 2 * n; }
    static int Sum(int a, int b) { return a + b; }
};

struct Helpers : LuaFixture {
    // Hides the base fixture's function of the same name and therefore has to call it; the engine
    // types come first because Marker names Component as its base.
    static void SetUpTestSuite() {
        LuaFixture::SetUpTestSuite();
        // Twice is described two times, for one and for two arguments, so TryInvoke finds several
        // methods of that name and raises, even though the script's argument list fits only one.
        Tessel::DescribeComponent<Marker>(Tessel::TypeRegistry::Instance(), "Test.Marker")
            .Base<Tessel::Component>()
            .Field<&Marker::speed>("speed")
            .Field<&Marker::hidden>("hidden", Tessel::Publish::No)
            .StaticField<&Marker::kind>("kind")
            .Method<&Marker::Faster>("Faster")
            .Method<&Marker::Fail>("Fail")
            .Method<&Marker::Twice>("Twice")
            .Method<[](Marker& m, int a, int b) { return m.Twice(a + b); }>("Twice")
            .Function<&Marker::Sum>("Sum");
    }
};

}  // namespace

// leaf carries no Marker and is passed over, and results are appended: "kept" stays first, then
// come a, b and, after its children, root. Layer 32 is one past the last of the 32 layers, so it
// must raise an error that names the helper.
TEST_F(Helpers, TreesAreVisitedChildrenFirst) {
    Run(R"(
        local SceneObject, Ext = Tessel.SceneObject, Vesk.VeskEngine.Base.GameObjectExtensions
        local root, a, b, leaf = SceneObject("root"), SceneObject("a"), SceneObject("b"), SceneObject("leaf")
        a.transform:SetParent(root.transform)
        b.transform:SetParent(root.transform)
        leaf.transform:SetParent(a.transform)
        for _, o in ipairs({root, a, b}) do o:AddComponent("Test.Marker") end
        local found = {"kept"}
        Ext.CollectGameObjectsHasComponent(root, "Test.Marker", found)
        assert(#found == 4 and found[1] == "kept" and found[2] == a and found[3] == b and found[4] == root)

        Ext.SetLayerRecursively(root, 12)
        assert(root.layer == 12 and leaf.layer == 12 and b.layer == 12)
        local ok, err = pcall(Ext.SetLayerRecursively, root, 32)
        assert(not ok and err:find("SetLayerRecursively"), err)
        ok, err = pcall(Ext.CollectGameObjectsHasComponent, root, "Tessel.Vector3", found)
        assert(not ok and err:find("CollectGameObjectsHasComponent") and err:find("no component class"), err)
    )");
}

// The Try functions answer false and nil for a member that is absent, unpublished or an instance
// member asked for as a static one, while GetFieldValue and SetFieldValue raise. Names are
// case-sensitive, so "Speed" is not found. A static lookup takes a type name or the class itself;
// an unknown name or a plain table gives false, but nil raises. TryInvoke still raises when the
// name is ambiguous or the method itself throws.
TEST_F(Helpers, ReachesMembersByName) {
    Run(R"(
        local H = Vesk.VeskEngine.Base.ObjRefHelper
        local m = Tessel.SceneObject("m"):AddComponent("Test.Marker")
        local names = table.concat(H.GetFieldInfos(m), ",")
        assert(names:find("speed") and not names:find("hidden"), names)
        assert(H.GetFieldValue(m, "speed") == 2)
        assert(H.SetFieldValue(m, "speed", 5) == true and m.speed == 5)
        local ok, v = H.TryGetFieldValue(m, "speed")
        assert(ok and v == 5)
        ok, v = H.TryGetFieldValue(m, "hidden")
        assert(not ok and v == nil)
        local fine, err = pcall(H.GetFieldValue, m, "Speed")
        assert(not fine and err:find("GetFieldValue") and err:find("Speed"), err)
        fine, err = pcall(H.SetFieldValue, m, "hidden", 1)
        assert(not fine and err:find("SetFieldValue"), err)

        ok, v = H.TryGetStaticFieldValue("Test.Marker", "kind")
        assert(ok and v == "marker")
        ok, v = H.TryGetStaticFieldValue("Test.Marker", "speed")
        assert(not ok and v == nil)
        ok, v = H.TryGetStaticFieldValue("Vesk.VeskEngine.Game.LayerType", "Layer_Walkable")
        assert(ok and v == "Walkable")
        assert(not H.TryGetStaticFieldValue("No.Such.Type", "kind"))
        ok, v = H.TryGetStaticFieldValue(Test.Marker, "kind")  -- the class itself
        assert(ok and v == "marker")
        assert(not H.TryGetStaticFieldValue({}, "kind"))
        assert(not pcall(H.TryGetStaticFieldValue, nil, "kind"))

        ok, v = H.TryInvoke(m, "Faster", {1.5})
        assert(ok and v == 6.5 and m.speed == 6.5)
        ok, v = H.TryInvoke(m, "Slower", {})
        assert(not ok and v == nil)
        fine, err = pcall(H.TryInvoke, m, "Twice", {1})
        assert(not fine and err:find("several"), err)
        fine, err = pcall(H.TryInvoke, m, "Fail", nil)
        assert(not fine and err:find("no way"), err)
        ok, v = H.TryInvokeStatic("Test.Marker", "Sum", {2, 3})
        assert(ok and v == 5)
        ok, v = H.TryInvokeStatic("Test.Marker", "Faster", {1})
        assert(not ok and v == nil)
        ok, v = H.TryInvokeStatic(Test.Marker, "Sum", {4, 3})
        assert(ok and v == 7)
    )");
}

TEST(BoundsHelper, AMeshMeetsABoxItTouches) {
    auto* plain = Tessel::SceneObject::Create("plain");
    auto* drawn = Tessel::SceneObject::Create("drawn");
    drawn->transform()->set_position({10, 0, 0});
    auto* mesh = Tessel::Object::New<Tessel::Mesh>();
    mesh->vertices = {{-1, -1, -1}, {1, 1, 1}};
    // The vertices were assigned directly, so the bounds have to be computed from them: -1 to 1 on
    // each axis, which is 9 to 11 in x for an object standing at 10.
    mesh->RecalculateBounds();
    drawn->AddComponent<Tessel::MeshFilter>()->set_mesh(mesh);
    drawn->AddComponent<Tessel::MeshRenderer>();
    using Vesk::VeskEngine::Base::BoundsHelper;
    // Bounds takes a centre and a full size. The first box spans 11 to 13 in x and shares the face
    // at 11; the second begins at 11.01 and misses. The third reaches from -20 to 20 in x but only
    // from -0.5 to 0.5 in y and z, so it meets the mesh without containing it.
    const Tessel::Bounds touching({12, 0, 0}, {2, 2, 2}), apart({12.01f, 0, 0}, {2, 2, 2}),
        around({0, 0, 0}, {40, 1, 1});
    EXPECT_TRUE(BoundsHelper::MeshObjInBox(touching, drawn));  // one face against the other
    EXPECT_FALSE(BoundsHelper::MeshObjInBox(apart, drawn));
    EXPECT_TRUE(BoundsHelper::MeshObjInBox(around, drawn));
    EXPECT_FALSE(BoundsHelper::MeshObjInBox(around, plain));  // nothing drawn
    EXPECT_FALSE(BoundsHelper::MeshObjInBox(around, nullptr));
}
