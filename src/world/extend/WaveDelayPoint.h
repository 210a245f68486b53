#pragma once

#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Renderer;
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::Plugins::Extend {

/// Feeds its renderer's own material, as the vector "_DelayPoint" (w 1), a point that follows
/// another object's world position with a lag: a critically damped spring of smoothing time
/// `delayTime` seconds, starting from the world origin.
class WaveDelayPoint : public Tessel::Component {
public:
    Tessel::Ref<Tessel::SceneObject> delayPoint;
    float delayTime = 0.5f;
    Tessel::Vector3 velocity, targetPoint, newPosition;

    void Start() override;
    void Update() override;

    /// One step of the spring from `current` towards `target` over `deltaTime` seconds.
    static Tessel::Vector3 SmoothDamp(Tessel::Vector3 current, Tessel::Vector3 target, Tessel::Vector3& velocity,
                                      float smoothTime, float deltaTime);

private:
    friend void DescribeWaveDelayPoint(Tessel::TypeRegistry& types);
    Tessel::Ref<Tessel::Transform> waveGOT, delayGOT;
    Tessel::Ref<Tessel::Renderer> render;
};

void DescribeWaveDelayPoint(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Extend
