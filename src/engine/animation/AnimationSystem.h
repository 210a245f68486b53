#pragma once

#include <vector>

namespace Tessel {
class Animator;
class Animation;
}  // namespace Tessel

namespace Tessel::Detail {

/// Advances every enabled animator and legacy animation once a frame, in the frame's animation
/// stage, by the scaled frame time. Main thread only.
class AnimationSystem {
public:
    static AnimationSystem& Instance();
    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(Animation* a);
    void Remove(Animation* a);
    std::size_t count() const { return _animators.size() + _animations.size(); }

private:
    AnimationSystem();
    void Step();

    std::vector<Animator*> _animators;
    std::vector<Animation*> _animations;
};

}  // namespace Tessel::Detail
