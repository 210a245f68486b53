/*
 * Simulates a chain of points and hands the whole list to the line renderer each frame. Start
 * sizes the list and lays it out straight; Update pins the first point to the object and walks
 * outwards, each point chasing the one before it. The list is the state carried between frames, so
 * its size is fixed after Start, and an empty list turns Update off.
 */
#include "world/extend/LineRendererWave.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

using Tessel::Quaternion;
using Tessel::Vector3;

namespace {

// Twenty points have nineteen gaps, so each step is head / 19. A single point has no gap and gets
// a zero step instead of a division by zero.
Vector3 Step(Vector3 head, std::int32_t n) {
    return n > 1 ? head / static_cast<float>(n - 1) : Vector3();
}

}  // namespace

// Reads the first point, so the list must not be empty; Update returns early in that case.
Quaternion LineRendererWave::Facing() const {
    return Quaternion::FromToRotation(Vector3::forward(), headPoint - _linePos.front());
}

void LineRendererWave::Start() {
    _lineR = sceneObject()->GetComponent<Tessel::LineRenderer>();
    const std::int32_t n = std::clamp(lengthOfLineRenderer, 0, 65536);  // a line, not a memory test
    _linePos.assign(static_cast<std::size_t>(n), Vector3());
    if (_lineR) _lineR->set_positionCount(n);
    if (n == 0) return;
    const Vector3 d = Step(headPoint, n);
    _linePos[0] = transform()->position();
    for (std::size_t i = 1; i < _linePos.size(); ++i) _linePos[i] = _linePos[0] + d * static_cast<float>(i);
    if (_lineR) _lineR->positions = _linePos;
}

void LineRendererWave::Update() {
    if (_linePos.empty()) return;
    if (follow) headPoint = transform()->forward() * waveLen;
    _linePos[0] = transform()->position();
    if (waveSpeed == 0) waveSpeed = 0.001f;  // for good
    const Vector3 d = Step(headPoint, static_cast<std::int32_t>(_linePos.size()));
    const Quaternion facing = Facing();
    const float t = Tessel::Clock::Instance().time();
    const float dt = Tessel::Clock::Instance().deltaTime();
    Tessel::Random& random = Tessel::Random::Instance();
    for (std::size_t i = 1; i < _linePos.size(); ++i) {
        const float fi = static_cast<float>(i);
        // Neighbouring points are one radian apart in phase, which makes the wave run along the
        // line.
        const float sine = std::sin(t * waveSpeed + fi);
        const Vector3 wave = facing * Vector3(sine * pingPong.x, sine * pingPong.y, sine * pingPong.z);
        // The previous point has already moved this frame, so the order of the loop matters. With
        // waveEnhance 0.5 the wave is scaled by 1.5 at point 1 and by 3 at point 4.
        const Vector3 target = _linePos[i - 1] + d + wave * (waveEnhance * fi + 1);
        // The clamp keeps a long frame from overshooting: 0.5 s at followSpeed 3 gives 1.5, which
        // becomes 1 and lands on the target.
        _linePos[i] = Vector3::Lerp(_linePos[i], target, std::clamp(dt * followSpeed, 0.0f, 1.0f));
        const Vector3 jitter(random.Range(-randomRange.x, randomRange.x), random.Range(-randomRange.y, randomRange.y),
                             random.Range(-randomRange.z, randomRange.z));
        _linePos[i] = _linePos[i] + facing * jitter;
    }
    if (_lineR) _lineR->positions = _linePos;
}

void DescribeLineRendererWave(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<LineRendererWave>(types, "LineRendererWave")
        .Base<Tessel::Component>()
        .Field<&LineRendererWave::lengthOfLineRenderer>("lengthOfLineRenderer")
        .Field<&LineRendererWave::headPoint>("headPoint")
        .Field<&LineRendererWave::randomRange>("randomRange")
        .Field<&LineRendererWave::pingPong>("pingPong")
        .Field<&LineRendererWave::waveEnhance>("waveEnhance")
        .Field<&LineRendererWave::followSpeed>("followSpeed")
        .Field<&LineRendererWave::waveSpeed>("waveSpeed")
        .Field<&LineRendererWave::follow>("follow")
        .Field<&LineRendererWave::waveLen>("waveLen")
        .Field<&LineRendererWave::_lineR>("_lineR", Tessel::Publish::No)
        .Property<&LineRendererWave::points>("points");
}
