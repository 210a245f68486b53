/*
 * Describes one component class to the type registry and then works on it through that
 * description: copying trees, adding components by name, filling fields from variants and calling
 * methods by name. The class is described once for the suite, while each test makes its own
 * objects. The field test acts as a template reader and turns a name into an object through a
 * field context.
 */
#include <gtest/gtest.h>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Transform.h"

using namespace Tessel;

namespace {

/// A component with stored fields of each kind that templates and copies handle.
class Mover : public Component {
public:
    float speed = 1;
    std::string label;
    std::vector<int> ids;
    Ref<Transform> target;     // a reference that a copy points into its own tree
    Ref<SceneObject> outside;  // a reference out of the tree, kept as it is
    // This and lastMessage are not described to the registry; they record the calls made to Hit
    // and Say by name.
    int hits = 0;
    std::string lastMessage;

    void Hit() { ++hits; }
    void Say(const std::string& text) { lastMessage = text; }
};

struct Registry : ::testing::Test {
    static void SetUpTestSuite() {
        auto& types = TypeRegistry::Instance();
        RegisterSceneTypes(types);
        DescribeComponent<Mover>(types, "Test.Mover")
            .Base<Component>()
            .Field<&Mover::speed>("speed")
            .Field<&Mover::label>("label")
            .Field<&Mover::ids>("ids")
            .Field<&Mover::target>("target")
            .Field<&Mover::outside>("outside")
            .Method<&Mover::Hit>("Hit")
            .Method<&Mover::Say>("Say");
    }
    Registry() { Clock::Instance().SetFixedStep(true); }
};

/// Resolves "#name" to a named object, as a template's reader would.
class ByName final : public FieldContext {
public:
    Object* Resolve(const Variant& reference, const ClassInfo&) override {
        return SceneObject::Find(reference.AsString());
    }
    // Nothing is copied in the test that uses this context, so each object stands for itself.
    Object* Remap(Object* original) override { return original; }
};

}  // namespace

TEST_F(Registry, CopiesATreeAndPointsReferencesIntoTheCopy) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* hand = SceneObject::Create("hand");
    SceneObject* elsewhere = SceneObject::Create("elsewhere");
    hand->transform()->SetParent(root->transform());
    hand->transform()->set_localPosition({0, 1, 0});
    auto* mover = root->AddComponent<Mover>();
    mover->speed = 3;
    mover->label = "m";
    mover->ids = {4, 5};
    mover->target = hand->transform();
    mover->outside = elsewhere;

    SceneObject* copy = SceneObject::Instantiate(root);
    auto* copied = copy->GetComponent<Mover>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->speed, 3);
    EXPECT_EQ(copied->label, "m");
    EXPECT_EQ(copied->ids, (std::vector<int>{4, 5}));
    // Only the root's name gets the suffix; the child below is still called hand.
    EXPECT_EQ(copy->name(), "root(Clone)");
    ASSERT_EQ(copy->transform()->childCount(), 1);
    EXPECT_EQ(copy->transform()->GetChild(0)->sceneObject()->name(), "hand");
    // target pointed at a transform inside the tree, so it now points at the copy of that
    // transform and not at the original hand.
    EXPECT_EQ(copied->target.Get(), copy->transform()->GetChild(0));
    EXPECT_EQ(copied->outside.Get(), elsewhere);
    EXPECT_EQ(copy->transform()->GetChild(0)->position(), Vector3(0, 1, 0));
}

TEST_F(Registry, AddsFindsAndReadsComponentsByName) {
    SceneObject* o = SceneObject::Create("o");
    SceneObject::Create("marker");
    Component* added = o->AddComponent("Mover");  // the short name is enough when it is unique
    ASSERT_NE(dynamic_cast<Mover*>(added), nullptr);
    EXPECT_EQ(o->GetComponent("Test.Mover"), added);
    EXPECT_THROW(o->AddComponent("Nothing"), ArgumentError);

    const ClassInfo& cls = added->GetClass();
    ByName context;
    const std::pair<const char*, Variant> fields[] = {
        {"speed", Variant(2.5)},
        {"label", Variant("read")},
        {"ids", Variant(Variant::Array{Variant(1), Variant(2)})},
        {"outside", Variant("marker")},
    };
    // Each described field writes its own member from a variant; "marker" goes through Resolve,
    // because outside is a reference and the value is only a name.
    for (const auto& [name, value] : fields) cls.Find(name)->read(added, value, context);
    auto* mover = static_cast<Mover*>(added);
    // 2.5 is exact in binary, so the step from double to float loses nothing and the values
    // compare equal.
    EXPECT_EQ(mover->speed, 2.5f);
    EXPECT_EQ(mover->label, "read");
    EXPECT_EQ(mover->ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(mover->outside->name(), "marker");
    EXPECT_THROW(cls.Find("speed")->read(added, Variant("fast"), context), ArgumentError);
}

TEST_F(Registry, DeliversMessagesAndRepeatingCallsByMethodName) {
    SceneObject* o = SceneObject::Create("o");
    auto* mover = o->AddComponent<Mover>();
    // The result counts the receivers: one component has Say, none has Nothing.
    EXPECT_EQ(o->SendMessage("Say", "hello"), 1);
    EXPECT_EQ(mover->lastMessage, "hello");
    EXPECT_EQ(o->SendMessage("Nothing"), 0);

    mover->InvokeRepeating("Hit", 0.1f, 0.1f);  // 1/30 s a frame: due at frames 3, 6, 9
    for (int i = 0; i < 9; ++i) FrameLoop::Instance().RunFrame();
    EXPECT_EQ(mover->hits, 3);
    mover->CancelInvoke(std::string("Hit"));
    EXPECT_FALSE(mover->IsInvoking());
    // Six more frames would bring two more hits if the call were still pending.
    for (int i = 0; i < 6; ++i) FrameLoop::Instance().RunFrame();
    EXPECT_EQ(mover->hits, 3);
}
