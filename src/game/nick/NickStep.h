#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Maths.h"

namespace Tessel {
class TypeRegistry;
}

namespace MMO::NickUI {

/// The animation script of one level of floating number: `step` phases, each with a duration
/// (seconds), a velocity in the number layer's world units per second ((1, 1, 1) stands for the
/// number's own launch velocity) and a scale curve a·T² + b·T + c over T, the time left in the
/// phase. The three lists hold `step` entries.
struct NickStep {
    std::int32_t step = 0;
    std::vector<float> time;
    std::vector<Tessel::Vector3> speed;
    std::vector<std::vector<float>> scale;  // a, b, c per phase
    float fadeTime = 0.5f;                  // for the scripts; the native side does not read it

    /// Raises for a phase the lists do not hold in full.
    void Check(std::int32_t index) const;
};

void DescribeNickStep(Tessel::TypeRegistry& types);

}  // namespace MMO::NickUI
