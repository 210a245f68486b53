#pragma once

#include <cstdint>
#include <vector>

namespace Tessel {
class Animator;
class Animation;
}  // namespace Tessel

namespace Tessel::Detail {

/// Advances every enabled animator and legacy animation once a frame, in the frame's animation
/// stage, by the scaled frame time. They are in the lists exactly while enabled and active. Main
/// thread only.
class AnimationSystem {
public:
    static AnimationSystem& Instance();
    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(Animation* a);
    void Remove(Animation* a);
    std::size_t count() const { return _animators.size() + _animations.size(); }
    /// Whether cameras drew a picture since the last step, so that renderers know whether they are seen.
    bool visibilityKnown() const { return _visibilityKnown; }

private:
    AnimationSystem();
    void Step();

    // Removal during a step leaves a hole, filled in after it, so that the walk never skips one.
    std::vector<Animator*> _animators;
    std::vector<Animation*> _animations;
    bool _stepping = false, _visibilityKnown = false;
    std::int64_t _framesDrawn = 0;
};

}  // namespace Tessel::Detail
