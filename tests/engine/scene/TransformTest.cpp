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
    EXPECT_EQ(child->transform()->position(), Vector3(10, 0, -1));
    EXPECT_EQ(child->transform()->forward(), Vector3(1, 0, 0));

    parent->transform()->set_position({0, 5, 0});  // children follow
    EXPECT_EQ(child->transform()->position(), Vector3(0, 5, -1));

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
    EXPECT_EQ(c->GetChild(1)->GetSiblingIndex(), 1);
    EXPECT_THROW(c->GetChild(3), IndexError);
    EXPECT_EQ(SceneObject::Find("URoot/Canvas/B"), c->Find("B")->sceneObject());
    EXPECT_EQ(SceneObject::Find("B"), c->Find("B")->sceneObject());
    EXPECT_EQ(SceneObject::Find("URoot/Nothing"), nullptr);
    canvas->SetActive(false);
    EXPECT_EQ(SceneObject::Find("URoot/Canvas/B"), nullptr);  // only active objects are found
    EXPECT_THROW(root->transform()->SetParent(c), ArgumentError);
}
