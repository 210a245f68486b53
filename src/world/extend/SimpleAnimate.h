#pragma once

#include <cstdint>

#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::Plugins::Extend {

enum class SimpleAnimateType : std::int32_t { TRANSLATION = 0, SCALE = 1, ROTATION = 2 };

/// Spins its transform, or moves or grows it to and fro: `TRANSLATION` and `SCALE` go at `speed`
/// units a second for half of `cycleTime` and back for the other half, `ROTATION` turns by `speed`
/// degrees a second about its own axes. It runs only while its object is seen by a camera.
class SimpleAnimate : public Tessel::Component {
public:
    SimpleAnimateType animType = SimpleAnimateType::ROTATION;
    Tessel::Vector3 speed;
    float cycleTime = 1;  // seconds
    /// The transform to animate; its own when unset at start.
    Tessel::Ref<Tessel::Transform> _tm;

    void Start() override;
    void Update() override;
    void OnBecameVisible() { set_enabled(true); }
    void OnBecameInvisible() { set_enabled(false); }

private:
    friend void DescribeSimpleAnimate(Tessel::TypeRegistry& types);
    float _curCycleTime = 0;
    Tessel::Vector3 _origScale{1, 1, 1}, _origPos;
};

void DescribeSimpleAnimate(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Extend
