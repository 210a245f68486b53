#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"

namespace Tessel::Detail {

AnimationSystem& AnimationSystem::Instance() {
    static AnimationSystem system;
    return system;
}

AnimationSystem::AnimationSystem() {
    FrameLoop::Instance().AddHook(Stage::Animation, Delegate<void()>::FromLambda([this] { Step(); }));
}

void AnimationSystem::Add(Animator* a) {
    if (std::find(_animators.begin(), _animators.end(), a) == _animators.end()) _animators.push_back(a);
}
void AnimationSystem::Remove(Animator* a) {
    std::erase(_animators, a);
}
void AnimationSystem::Add(Animation* a) {
    if (std::find(_animations.begin(), _animations.end(), a) == _animations.end()) _animations.push_back(a);
}
void AnimationSystem::Remove(Animation* a) {
    std::erase(_animations, a);
}

void AnimationSystem::Step() {
    const float dt = Clock::Instance().deltaTime();
    // A snapshot of references: an event may add, remove or destroy any of them.
    std::vector<Ref<Animator>> animators(_animators.begin(), _animators.end());
    for (const Ref<Animator>& a : animators) {
        if (!a || !a->isActiveAndEnabled()) continue;
        try {
            a->Advance(dt);
        } catch (const std::exception& e) {
            ReportException(e);
        }
    }
    std::vector<Ref<Animation>> animations(_animations.begin(), _animations.end());
    for (const Ref<Animation>& a : animations) {
        if (!a || !a->isActiveAndEnabled()) continue;
        try {
            a->Advance(dt);
        } catch (const std::exception& e) {
            ReportException(e);
        }
    }
}

}  // namespace Tessel::Detail
