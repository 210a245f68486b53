#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {
class ParticleSystem;
class Text;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// Moves a guide marker from one local point to another again and again, jumping back after each
/// pass; counted in frames: `_speed` units of the path a frame. Main thread only.
class GuidAnim : public Tessel::Component {
public:
    void BeginDrag(Tessel::Vector3 startPos, Tessel::Vector3 endPos, std::int32_t speed);
    /// Leaves the marker where it is.
    void Stop() { _beginDrag = false; }

    void Awake() override;
    void Update() override;

private:
    Tessel::Ref<Tessel::Transform> _tran;
    bool _beginDrag = false;
    Tessel::Vector3 _startPos, _endPos;
    std::int32_t _dragTime = 0;
    std::int32_t _timer = 0;
    std::int32_t _speed = 5;
    static constexpr float _dragUnitTime = 1;  // units of path per counted step
};

/// Counts the number on its text up or down over `onceTime` seconds with a font-size pulse:
/// growing to `maxSize` for `bigTimePercent` of the time, then back. Main thread only.
class NumberChangeAnimation : public Tessel::Component {
public:
    float onceTime = 0.5f;
    float bigTimePercent = 0.6f;
    float toBigTime = 0, toSmallTime = 0;

    void SetTimeAndBigFont(float time, std::int32_t size);
    /// Nothing when the number is the one shown; without animation it shows at once.
    void SetNum(std::int32_t newNum, bool isAnim);

    void Awake() override;
    void Update() override;

private:
    void SetText(float num, float size);

    bool isAnim = false;
    std::int32_t lastNum = std::numeric_limits<std::int32_t>::min();
    std::int32_t newNum = 0;
    float animTime = 0, deltaNum = 0, delta2BigSize = 0, delta2SmallSize = 0;
    Tessel::Ref<Tessel::Text> numTxt;
    std::int32_t minSize = 0, maxSize = 0;
};

/// Wiggles its element about z every `timeDelta` seconds: twelve steps of `shakeTimeDelta`
/// seconds through a fading list of angles. Main thread only.
class ShakeImage : public Tessel::Component {
public:
    float timeDelta = 3;
    float shakeTimeDelta = 0.02f;

    void Play();
    /// Leaves the element upright.
    void Stop();
    void SetDeltaTime(float time, float delta);
    void Update() override;

private:
    static constexpr std::array<float, 12> angleArr{20, 0, -20, 0, 15, 0, -15, 0, 10, 0, -10, 0};
    bool isStart = false;
    float shakeTime = 0;
    float angleTimeDelta = 0;
    std::int32_t angleIndex = 0;
};

/// Calls back in every frame where the device's vertical acceleration rose by more than
/// `delYLimit` (in g) since the previous frame, once Init has run. Main thread only.
class ShakeComponent : public Tessel::Component {
public:
    using OnShakeCb = Tessel::Delegate<void()>;
    static inline float delYLimit = 0.6f;

    void Init(OnShakeCb cb);
    /// The device vibrates once, where it can.
    static void Vibrate();
    void Update() override;

private:
    float curY = 0, hisY = 0, delY = 0;
    OnShakeCb _cb;
    float timeCount = 0;
    bool initFlag = false;
};

/// Scales every particle system that was active under its object when it was made.
class SkillParticleScale : public Tessel::Component {
public:
    float _scaleSize = 1;

    void SetScale(float scale);
    void Awake() override;

private:
    void Apply();
    std::vector<Tessel::Ref<Tessel::ParticleSystem>> _pss;
};

void DescribeSmallAnimations(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
