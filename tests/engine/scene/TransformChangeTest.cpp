#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

using namespace Tessel;

// Marking stops early below a transform whose whole subtree is marked already; the flags and
// world values must come out as if every change had walked the whole tree.
TEST(TransformChange, EveryChangeAboveReachesTheFlagsAndPlacesBelow) {
    Transform* root = SceneObject::Create("root")->transform();
    Transform* arm = SceneObject::Create("arm")->transform();
    Transform* hand = SceneObject::Create("hand")->transform();
    arm->SetParent(root, false);
    hand->SetParent(arm, false);
    hand->set_localPosition({0, 0, 1});

    root->set_position({1, 0, 0});
    root->set_position({2, 0, 0});  // twice before anything is read
    EXPECT_EQ(hand->position(), Vector3(2, 0, 1));
    EXPECT_TRUE(hand->hasChanged());

    hand->set_hasChanged(false);
    arm->set_hasChanged(false);
    root->set_position({3, 0, 0});
    EXPECT_TRUE(arm->hasChanged() && hand->hasChanged());

    // A watcher clears a flag below while the tree is still dirty: the next change sets it again.
    hand->set_hasChanged(false);
    root->set_position({4, 0, 0});
    EXPECT_TRUE(hand->hasChanged());
    arm->set_localEulerAngles({0, 90, 0});
    EXPECT_EQ(hand->position(), Vector3(5, 0, 0));  // a quarter turn takes +z to +x

    // A subtree moved under another is placed by its new parent.
    Transform* other = SceneObject::Create("other")->transform();
    other->set_position({0, 10, 0});
    arm->SetParent(other, false);
    EXPECT_EQ(hand->position(), Vector3(1, 10, 0));
    other->set_position({0, 20, 0});
    EXPECT_EQ(hand->position(), Vector3(1, 20, 0));
}
