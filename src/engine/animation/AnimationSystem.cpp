#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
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

namespace {

void Prefetch(const void* at, std::size_t size) {
    const auto* bytes = static_cast<const char*>(at);
    for (std::size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(bytes + offset);
}

template <class T>
void Insert(std::vector<T*>& list, T* a) {
    if (std::find(list.begin(), list.end(), a) == list.end()) list.push_back(a);
}

template <class T>
void Erase(std::vector<T*>& list, T* a, bool stepping) {
    auto it = std::find(list.begin(), list.end(), a);
    if (it == list.end()) return;
    if (stepping)
        *it = nullptr;
    else
        list.erase(it);
}

/// Advances each in turn, by index: one may add, remove or destroy others (or itself) as it goes.
/// A crowd does not fit the processor's cache: while one advances, the one two ahead is fetched,
/// and what the next one points to (fetched a turn ago) is asked for.
template <class T>
void Walk(std::vector<T*>& list, float dt) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if constexpr (requires(T& t) { t.Prefetch(); }) {
            if (i + 2 < list.size() && list[i + 2]) Prefetch(list[i + 2], sizeof(T));
            if (i + 1 < list.size() && list[i + 1]) list[i + 1]->Prefetch();
        }
        T* a = list[i];
        if (!a) continue;
        try {
            a->Advance(dt);
        } catch (const std::exception& e) {
            ReportException(e);
        }
    }
}

}  // namespace

void AnimationSystem::Add(Animator* a) {
    Insert(_animators, a);
}
void AnimationSystem::Remove(Animator* a) {
    Erase(_animators, a, _stepping);
}
void AnimationSystem::Add(Animation* a) {
    Insert(_animations, a);
}
void AnimationSystem::Remove(Animation* a) {
    Erase(_animations, a, _stepping);
}

void AnimationSystem::Step() {
    const float dt = Clock::Instance().deltaTime();
    const std::int64_t drawn = RenderPipeline::Instance().framesDrawn();
    // With no camera there is nobody to see or not see: that tells nothing.
    _visibilityKnown = drawn != _framesDrawn && !Camera::allCameras().empty();
    _framesDrawn = drawn;
    _stepping = true;
    Walk(_animators, dt);
    Walk(_animations, dt);
    _stepping = false;
    std::erase(_animators, nullptr);
    std::erase(_animations, nullptr);
}

}  // namespace Tessel::Detail
