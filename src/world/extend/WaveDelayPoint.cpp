/*
 * Sends a shader a point that chases another object smoothly. Start gathers the transforms and the
 * renderer and writes the target's position once; Update then moves newPosition one spring step
 * per frame and writes that. The position and the velocity carry the motion from frame to frame,
 * so a change to either from outside shows up as a jump or a push.
 */
#include "world/extend/WaveDelayPoint.h"

#include <algorithm>

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Vesk::Plugins::Extend {

using Tessel::Vector3;

namespace {
Tessel::Vector4 Point(Vector3 p) {
    return {p.x, p.y, p.z, 1};
}
}  // namespace

Vector3 WaveDelayPoint::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                                   float deltaTime) {
    // The exact decay of a critically damped spring, e^-x, by a close polynomial.
    const float omega = 2 / std::max(0.0001f, smoothTime);
    // Smoothing time 0.5 gives omega 4; a step of 0.1 s then gives x 0.4 and a decay of about
    // 0.670, close to e^-0.4. A step of zero leaves the point where it was.
    const float x = omega * deltaTime;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 change = current - target;
    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 out = target + (change + temp) * decay;
    // A step never carries the point past its target.
    if (Vector3::Dot(target - current, out - target) > 0) {
        // The dot product is positive when the new point lies beyond the target as seen from the
        // old one. Clearing the velocity too stops the next step from carrying on past it.
        out = target;
        velocity = Vector3();
    }
    return out;
}

void WaveDelayPoint::Start() {
    waveGOT = transform();
    delayGOT = delayPoint ? delayPoint->transform() : nullptr;
    render = sceneObject()->GetComponent<Tessel::Renderer>();
    if (render && render->material() && delayGOT)
        render->material()->SetVector("_DelayPoint", Point(delayGOT->position()));
}

void WaveDelayPoint::Update() {
    // Without a target, a renderer or a material the spring stands still.
    if (!delayGOT || !render || !render->material()) return;
    targetPoint = delayGOT->position();
    newPosition = SmoothDamp(newPosition, targetPoint, velocity, delayTime, Tessel::Clock::Instance().deltaTime());
    render->material()->SetVector("_DelayPoint", Point(newPosition));
}

void DescribeWaveDelayPoint(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<WaveDelayPoint>(types, "Vesk.Plugins.Extend.WaveDelayPoint")
        .Base<Tessel::Component>()
        .Field<&WaveDelayPoint::delayPoint>("delayPoint")
        .Field<&WaveDelayPoint::delayTime>("delayTime")
        .Field<&WaveDelayPoint::velocity>("velocity")
        .Field<&WaveDelayPoint::targetPoint>("targetPoint")
        .Field<&WaveDelayPoint::newPosition>("newPosition")
        .Field<&WaveDelayPoint::waveGOT>("waveGOT")
        .Field<&WaveDelayPoint::delayGOT>("delayGOT")
        .Field<&WaveDelayPoint::render>("render");
}

}  // namespace Vesk::Plugins::Extend
