// animation.scale: a frame of 1,000 animated figures of 30 bones each against a frame of 100.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "support/Measure.h"

using namespace Tessel;

namespace {

// Compares the time of animating 1,000 figures with that of animating 100, all playing one looping
// clip through one shared controller. Walk writes curves for a chain of bones, and AddFigures
// builds the same chain under each figure. The two must agree on the bone names and on this
// length, since the curves find their bones by path. main then times both counts in turn over the
// same scene.
constexpr int Bones = 30;

AnimationClip* Walk() {
    auto* clip = Object::New<AnimationClip>();
    // The controller's JSON names its motion "walk", so this name has to match it.
    clip->set_name("walk");
    clip->wrapMode = WrapMode::Loop;
    std::string path;
    for (int b = 0; b < Bones; ++b) {
        // The path grows by one bone per pass, as each bone is the child of the one before: "b0",
        // then "b0/b1", then "b0/b1/b2".
        path += (b ? "/b" : "b") + std::to_string(b);
        for (const char* axis : {"localRotation.x", "localRotation.y", "localRotation.z", "localRotation.w"}) {
            AnimationCurve curve;
            // 31 keys spread over one second. "localRotation." has 14 characters, so axis[14] is
            // the component's letter: w stays at 1, while the others swing within 0.1, shifted in
            // phase by the bone's index.
            for (int k = 0; k <= 30; ++k)
                curve.AddKey(static_cast<float>(k) / 30, axis[14] == 'w' ? 1.0f : 0.1f * std::sin(k * 0.2f + b));
            clip->SetCurve(path, axis, curve);
        }
    }
    return clip;
}

std::vector<Animator*> AddFigures(int count, AnimatorController* controller) {
    std::vector<Animator*> animators;
    for (int i = 0; i < count; ++i) {
        SceneObject* root = SceneObject::Create("figure");
        Transform* parent = root->transform();
        for (int b = 0; b < Bones; ++b) {
            Transform* bone = SceneObject::Create("b" + std::to_string(b))->transform();
            bone->SetParent(parent, false);
            parent = bone;
        }
        animators.push_back(root->AddComponent<Animator>());
        animators.back()->set_runtimeAnimatorController(controller);
    }
    return animators;
}

}  // namespace

int main() {
    Clock::Instance().SetFixedStep(true);
    std::vector<AnimationClip*> clips{Walk()};
    AnimatorController* controller = AnimatorController::FromJson(
        R"({"layers": [{"name": "Base Layer", "states": [{"name": "walk", "motion": "walk"}]}]})", clips);
    // The two populations take turns, so that both meet the same load on the machine.
    std::vector<Animator*> animators = AddFigures(1000, controller);
    auto runWith = [&](std::size_t count) {
        // The first `count` animators run and the rest are disabled. All 1,000 figures exist in
        // both cases, so the ratio reflects working animators and not the size of the scene. The
        // switching itself is not timed.
        for (std::size_t i = 0; i < animators.size(); ++i) animators[i]->set_enabled(i < count);
        return VeskBench::Fastest(1, [] { FrameLoop::Instance().Run(30); });
    };
    std::vector<double> hundred, thousand;
    for (int round = 0; round < 9; ++round) {
        hundred.push_back(runWith(100));
        thousand.push_back(runWith(1000));
    }
    // Cost in step with the number of figures would give about 10.
    return VeskBench::Report("animation.scale", VeskBench::Summarise(thousand) / VeskBench::Summarise(hundred), 12);
}
