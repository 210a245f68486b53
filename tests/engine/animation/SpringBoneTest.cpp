#include <gtest/gtest.h>

#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/animation/SpringBone.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

using namespace Tessel;

namespace {

/// A bone at the origin with its tip hanging one metre below.
struct Tail {
    SceneObject* bone = SceneObject::Create("Tail");
    Transform* tip = SceneObject::Create("Tip")->transform();
    SpringBone* spring;
    Tail() {
        tip->SetParent(bone->transform(), false);
        tip->set_localPosition({0, -1, 0});
        spring = bone->AddComponent<SpringBone>();
    }
};

void Frames(int n) {
    for (int i = 0; i < n; ++i) FrameLoop::Instance().RunFrame();
}

}  // namespace

TEST(SpringBone, ATipLagsBehindItsBoneAndSettlesUnlessSwitchedOff) {
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterAnimationTypes(TypeRegistry::Instance());
    Clock::Instance().SetFixedStep(true);
    Tail tail;
    Frames(1);
    tail.bone->transform()->set_position({1, 0, 0});
    Frames(1);
    EXPECT_LT(tail.tip->position().x, 0.95f);                                  // swung back
    EXPECT_NEAR(Vector3::Distance(tail.tip->position(), {1, 0, 0}), 1, 1e-4);  // the bone keeps its length
    Frames(300);
    EXPECT_NEAR(tail.tip->position().x, 1, 0.01);
    EXPECT_NEAR(tail.tip->position().y, -1, 0.01);

    SpringBone::globalEnabled = false;
    tail.bone->transform()->set_position({3, 0, 0});
    Frames(1);
    EXPECT_EQ(tail.tip->position(), Vector3(3, -1, 0));  // the pose as it is, at once
    SpringBone::globalEnabled = true;
    Frames(1);
    EXPECT_EQ(tail.tip->position(), Vector3(3, -1, 0));  // motion from before the switch is forgotten
}
