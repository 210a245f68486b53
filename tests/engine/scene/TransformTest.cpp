/*
 * Checks how transforms combine with their parents, how they are found by order, name and path,
 * and that two ways of reading a position agree exactly. Placement is set on small trees and read
 * back in world space. Reading the matrix brings a transform up to date, so in the last test the
 * order of the reads matters.
 */
#include <gtest/gtest.h>

#include "engine/scene/Transform.h"

using namespace Tessel;

TEST(Transform, ComposesParentsAndKeepsWorldPlacementOnReparent) {
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child");
    parent->transform()->set_position({10, 0, 0});
    parent->transform()->set_rotation(Quaternion::Euler(0, 90, 0));  // a quarter turn takes +x to -z
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->set_localPosition({1, 0, 0});
    // The quarter turn takes (1, 0, 0) to (0, 0, -1), and the parent's (10, 0, 0) is added.
    EXPECT_EQ(child->transform()->position(), Vector3(10, 0, -1));
    EXPECT_EQ(child->transform()->forward(), Vector3(1, 0, 0));

    parent->transform()->set_position({0, 5, 0});  // children follow
    EXPECT_EQ(child->transform()->position(), Vector3(0, 5, -1));

    // true keeps the world placement, so what the parent contributed goes into the child's local
    // values.
    child->transform()->SetParent(nullptr, true);
    EXPECT_EQ(child->transform()->position(), Vector3(0, 5, -1));
    EXPECT_NEAR(child->transform()->eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(child->transform()->InverseTransformPoint({0, 5, -1}), Vector3(0, 0, 0));
}

TEST(Transform, FindsBySiblingOrderAndPath) {
    SceneObject* root = SceneObject::Create("URoot");
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->transform()->SetParent(root->transform());
    for (const char* name : {"A", "B", "C"}) SceneObject::Create(name)->transform()->SetParent(canvas->transform());
    Transform* c = canvas->transform();
    c->GetChild(2)->SetAsFirstSibling();
    EXPECT_EQ(c->GetChild(0)->sceneObject()->name(), "C");
    // Moving C to the front turns A, B, C into C, A, B, which leaves A at index 1.
    EXPECT_EQ(c->GetChild(1)->GetSiblingIndex(), 1);
    EXPECT_THROW(c->GetChild(3), IndexError);
    EXPECT_EQ(SceneObject::Find("URoot/Canvas/B"), c->Find("B")->sceneObject());
    EXPECT_EQ(SceneObject::Find("B"), c->Find("B")->sceneObject());
    EXPECT_EQ(SceneObject::Find("URoot/Nothing"), nullptr);
    canvas->SetActive(false);
    EXPECT_EQ(SceneObject::Find("URoot/Canvas/B"), nullptr);  // only active objects are found
    // canvas is a child of root, so this would close a loop.
    EXPECT_THROW(root->transform()->SetParent(c), ArgumentError);
}

// A dirty transform's position is read without computing its own matrix; it must be the very
// number the matrix gives, before and after, under parents that turn and scale.
TEST(Transform, PositionOfADirtyTransformIsTheMatrixOne) {
    Transform* root = SceneObject::Create("root")->transform();
    Transform* arm = SceneObject::Create("arm")->transform();
    Transform* hand = SceneObject::Create("hand")->transform();
    arm->SetParent(root, false);
    hand->SetParent(arm, false);
    root->set_position({1.3f, -2.7f, 0.1f});
    root->set_rotation(Quaternion::Euler(17, 33, 71));
    root->set_localScale({1.5f, 0.7f, 2.2f});
    arm->set_localPosition({0.3f, 4.1f, -1.9f});
    arm->set_localRotation(Quaternion::Euler(-40, 12, 5));
    for (Vector3 local : {Vector3(0.7f, 0.2f, -3.3f), Vector3(-5.5f, 1e-3f, 9.25f)}) {
        // Setting it marks hand dirty again after the matrix read of the round before.
        hand->set_localPosition(local);
        ASSERT_TRUE(hand->worldDirty());
        // Must be read before the matrix, which brings the transform up to date; after that the
        // position would no longer come by the dirty way.
        Vector3 read = hand->position();
        const Matrix4x4& m = hand->localToWorldMatrix();
        EXPECT_EQ(read.x, m.Get(0, 3));  // bit for bit, not within the usual tolerance
        EXPECT_EQ(read.y, m.Get(1, 3));
        EXPECT_EQ(read.z, m.Get(2, 3));
        EXPECT_EQ(hand->position().x, read.x);
    }
    root->set_position({8, 8, 8});  // a root's own position is what was set
    EXPECT_EQ(root->position(), Vector3(8, 8, 8));
    EXPECT_EQ(root->localToWorldMatrix().Get(0, 3), 8.0f);
}
