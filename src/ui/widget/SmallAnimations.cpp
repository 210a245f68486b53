/*
 * Holds five independent components that move a marker, count a number in a text, rock an image,
 * report jolts of the device and scale particle systems. The first four do their work in Update,
 * which returns at once until BeginDrag, an animated SetNum, Play or Init has armed it.
 * SkillParticleScale has no Update and acts when its scale changes. They do not share one measure
 * of time: GuidAnim advances by a step per update, the others that keep time add up delta times.
 */
#include "ui/widget/SmallAnimations.h"

#include <cmath>

#include "base/TimeHelper.h"
#include "engine/canvas/Text.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/Input.h"
#include "engine/foundation/Numeric.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Vesk::VeskEngine::UI {

using Base::TimeHelper;
using Tessel::Vector3;

// ---- GuidAnim

void GuidAnim::Awake() {
    _tran = transform();
    _beginDrag = false;
}

// The travel length in timer units grows with the distance, so at equal speed a longer path takes
// more updates. A call during a drag starts over with the new path.
void GuidAnim::BeginDrag(Vector3 startPos, Vector3 endPos, std::int32_t speed) {
    _startPos = startPos;
    _endPos = endPos;
    _speed = speed;
    _timer = 0;
    _dragTime = Tessel::SaturateCast<std::int32_t>((endPos - startPos).magnitude() / _dragUnitTime);
    _beginDrag = true;
}

void GuidAnim::Update() {
    if (!_beginDrag || !_tran) return;
    // The test is strict so that the end point itself can be shown: with _dragTime 30 and speed 3
    // the timer runs 0, 3, up to 30, and 33 wraps to 0.
    if (_timer > _dragTime) _timer = 0;
    // A path shorter than one unit keeps the marker at its start.
    const float t = _dragTime > 0 ? static_cast<float>(_timer) / static_cast<float>(_dragTime) : 0.0f;
    _tran->set_localPosition(_startPos + (_endPos - _startPos) * t);
    // Added in 64 bits and clamped, so a huge speed cannot overflow and a negative one holds the
    // timer at 0.
    _timer = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{_timer} + _speed, 0, INT32_MAX));
}

// ---- NumberChangeAnimation

void NumberChangeAnimation::Awake() {
    numTxt = sceneObject()->GetComponent<Tessel::Text>();
    minSize = maxSize = numTxt ? numTxt->fontSize() : 0;
}

// Splits the time into growing and shrinking: 1 second with bigTimePercent 0.3 gives 0.3 and 0.7.
// The resting size remains the one read in Awake.
void NumberChangeAnimation::SetTimeAndBigFont(float time, std::int32_t size) {
    onceTime = time;
    maxSize = size;
    toBigTime = bigTimePercent * time;
    toSmallTime = time - toBigTime;
}

void NumberChangeAnimation::SetNum(std::int32_t n, bool anim) {
    if (n == lastNum) return;
    newNum = n;
    animTime = 0;
    // Nothing shown yet: there is nothing to count from.
    isAnim = anim && lastNum != std::numeric_limits<std::int32_t>::min() && onceTime > 0;
    // Change per second: from 100 to 200 in 0.5 seconds is 200. The subtraction is done in double
    // because the difference of two 32-bit numbers may not fit in 32 bits.
    deltaNum = static_cast<float>(static_cast<double>(n) - lastNum) / onceTime;
    // Phases of no length (times never set) change no size.
    // In floats: a script's size may be any 32-bit number.
    const float growth = static_cast<float>(maxSize) - static_cast<float>(minSize);
    delta2BigSize = toBigTime > 0 ? growth / toBigTime : 0.0f;
    delta2SmallSize = toSmallTime > 0 ? -growth / toSmallTime : 0.0f;
    if (!isAnim) {
        SetText(static_cast<float>(n), static_cast<float>(minSize));
        lastNum = n;
    }
}

// lastNum stays at the starting number until the end, as the shown value is computed from it. With
// sizes 20 and 30, toBigTime 0.2 and onceTime 0.5, the size is 25 at 0.1 seconds, 30 at 0.2 and 25
// again at 0.35.
void NumberChangeAnimation::Update() {
    if (!isAnim) return;
    animTime += TimeHelper::curDeltaTime();
    const float shown = static_cast<float>(lastNum) + animTime * deltaNum;
    if (animTime < toBigTime) {
        SetText(shown, static_cast<float>(minSize) + animTime * delta2BigSize);
    } else if (animTime < onceTime) {
        SetText(shown, static_cast<float>(maxSize) + (animTime - toBigTime) * delta2SmallSize);
    } else {
        // Writes the exact target and resting size, whatever the last time step overshot.
        SetText(static_cast<float>(newNum), static_cast<float>(minSize));
        isAnim = false;
        lastNum = newNum;
    }
}

void NumberChangeAnimation::SetText(float num, float size) {
    if (!numTxt) return;
    // Fractions round up, so 10.2 appears as 11.
    numTxt->set_text(std::to_string(Tessel::SaturateCast<std::int64_t>(std::ceil(num))));
    numTxt->set_fontSize(Tessel::SaturateCast<std::int32_t>(std::ceil(size)));
}

// ---- ShakeImage

void ShakeImage::Play() {
    angleIndex = 0;
    angleTimeDelta = 0;
    isStart = true;
    // Starts with the pause already used up, so rocking begins at the next update with a positive
    // time step.
    shakeTime = timeDelta;
}

void ShakeImage::Stop() {
    isStart = false;
    transform()->set_localEulerAngles({0, 0, 0});
}

void ShakeImage::SetDeltaTime(float time, float delta) {
    timeDelta = time;
    shakeTimeDelta = delta;
}

// Waits until shakeTime exceeds timeDelta, then turns from one entry of angleArr to the next,
// taking shakeTimeDelta seconds for each.
void ShakeImage::Update() {
    if (!isStart) return;
    const float dt = TimeHelper::curDeltaTime();
    shakeTime += dt;
    if (!(shakeTime > timeDelta)) return;
    angleTimeDelta += dt;
    // The first swing starts upright, at 0; each later one starts at the previous entry. Going
    // from 10 to -10, q of 0.25 gives 5.
    const float from = angleIndex > 0 ? angleArr[static_cast<std::size_t>(angleIndex - 1)] : 0.0f;
    const float to = angleArr[static_cast<std::size_t>(angleIndex)];
    const float q = angleTimeDelta / shakeTimeDelta;
    transform()->set_localEulerAngles({0, 0, from + q * (to - from)});
    if (q > 1) {
        angleTimeDelta = 0;
        ++angleIndex;
    }
    // After the last entry the image returns upright and shakeTime restarts from 0, which brings
    // the next pause.
    if (angleIndex >= static_cast<std::int32_t>(angleArr.size())) {
        angleIndex = 0;
        shakeTime = 0;
        angleTimeDelta = 0;
        transform()->set_localEulerAngles({0, 0, 0});
    }
}

// ---- ShakeComponent

void ShakeComponent::Init(OnShakeCb cb) {
    _cb = std::move(cb);
    timeCount = 0;
    initFlag = true;
}

void ShakeComponent::Vibrate() {
    Tessel::DeviceInfo::Vibrate();
}

// Compares the vertical acceleration with that of the previous update. Only a rise above delYLimit
// calls back, a fall does not, and a rise lasting several updates can call more than once.
void ShakeComponent::Update() {
    if (!initFlag) return;
    timeCount += Tessel::Clock::Instance().fixedDeltaTime();
    const float y = Tessel::Input::Instance().acceleration().y;
    delY = y - hisY;
    hisY = curY = y;
    if (delY > delYLimit && _cb) _cb();
}

// ---- SkillParticleScale

void SkillParticleScale::Awake() {
    _pss.clear();
    // The systems are collected once; children added later are not scaled.
    for (Tessel::ParticleSystem* ps : sceneObject()->GetComponentsInChildren<Tessel::ParticleSystem>(false))
        _pss.emplace_back(ps);
    // Catches up on a SetScale made before Awake, when the list was still empty and only
    // _scaleSize could be stored.
    if (_scaleSize != 1) Apply();
}

void SkillParticleScale::SetScale(float scale) {
    if (scale == _scaleSize) return;
    _scaleSize = scale;
    Apply();
}

void SkillParticleScale::Apply() {
    for (const auto& ps : _pss)
        if (ps) ps->transform()->set_localScale({_scaleSize, _scaleSize, _scaleSize});
}

void DescribeSmallAnimations(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<GuidAnim>(types, "Vesk.VeskEngine.UI.GuidAnim")
        .Base<Tessel::Component>()
        .Method<&GuidAnim::BeginDrag>("BeginDrag")
        .Method<&GuidAnim::Stop>("Stop");
    using N = NumberChangeAnimation;
    Tessel::DescribeComponent<N>(types, "Vesk.VeskEngine.UI.NumberChangeAnimation")
        .Base<Tessel::Component>()
        .Method<&N::SetTimeAndBigFont>("SetTimeAndBigFont")
        .Method<&N::SetNum>("SetNum")
        .Field<&N::onceTime>("onceTime", Tessel::Publish::No)
        .Field<&N::bigTimePercent>("bigTimePercent", Tessel::Publish::No)
        .Field<&N::toBigTime>("toBigTime", Tessel::Publish::No)
        .Field<&N::toSmallTime>("toSmallTime", Tessel::Publish::No);
    Tessel::DescribeComponent<ShakeImage>(types, "Vesk.VeskEngine.UI.ShakeImage")
        .Base<Tessel::Component>()
        .Method<&ShakeImage::Play>("Play")
        .Method<&ShakeImage::Stop>("Stop")
        .Method<&ShakeImage::SetDeltaTime>("SetDeltaTime")
        .Field<&ShakeImage::timeDelta>("timeDelta", Tessel::Publish::No)
        .Field<&ShakeImage::shakeTimeDelta>("shakeTimeDelta", Tessel::Publish::No);
    Tessel::DescribeComponent<ShakeComponent>(types, "Vesk.VeskEngine.UI.ShakeComponent")
        .Base<Tessel::Component>()
        .Method<&ShakeComponent::Init>("Init")
        .Method<[](ShakeComponent&) { ShakeComponent::Vibrate(); }>("Vibrate");
    Tessel::DescribeComponent<SkillParticleScale>(types, "Vesk.VeskEngine.UI.SkillParticleScale")
        .Base<Tessel::Component>()
        .Method<&SkillParticleScale::SetScale>("SetScale")
        .Field<&SkillParticleScale::_scaleSize>("_scaleSize", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::UI
