#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/scene/Component.h"

namespace Tessel {
class LineRenderer;
class TypeRegistry;
}  // namespace Tessel

/// Makes the line renderer on its object a trailing, waving string of `lengthOfLineRenderer`
/// points (at most 65,536): the first sits on the object, each next one eases towards the one
/// before it plus the straight step `headPoint` / (n - 1), a sine wave of amplitude `pingPong`
/// (growing by `waveEnhance` a point) and a jitter of `randomRange`, both turned to face along the
/// line. With `follow` the line trails `waveLen` behind the object's forward direction. Points are
/// in world space; times are game time.
class LineRendererWave : public Tessel::Component {
public:
    std::int32_t lengthOfLineRenderer = 20;
    Tessel::Vector3 headPoint, randomRange, pingPong;
    float waveEnhance = 0.5f, followSpeed = 3, waveSpeed = 0.1f;
    bool follow = false;
    float waveLen = 1;

    const std::vector<Tessel::Vector3>& points() const { return _linePos; }
    void Start() override;
    void Update() override;

private:
    friend void DescribeLineRendererWave(Tessel::TypeRegistry& types);
    Tessel::Quaternion Facing() const;
    Tessel::Ref<Tessel::LineRenderer> _lineR;
    std::vector<Tessel::Vector3> _linePos;
};

void DescribeLineRendererWave(Tessel::TypeRegistry& types);
