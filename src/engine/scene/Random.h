#pragma once

#include <cstdint>
#include <random>

namespace Tessel {

/// The engine's random numbers. On the fixed-step clock they start from a fixed seed, so that a
/// run can be repeated; otherwise from the time. Main thread only.
class Random {
public:
    static Random& Instance();

    void InitState(std::uint32_t seed) { _engine.seed(seed); }
    /// 0..1, both ends included.
    float value() { return std::uniform_real_distribution<float>(0.0f, std::nextafter(1.0f, 2.0f))(_engine); }
    /// min..max, both ends included.
    float Range(float min, float max) { return min + (max - min) * value(); }
    /// min..max-1; min when max <= min.
    std::int32_t Range(std::int32_t min, std::int32_t max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<std::int32_t>(min, max - 1)(_engine);
    }

    static constexpr std::uint32_t FixedSeed = 20261229;

private:
    Random();
    std::mt19937 _engine;
};

}  // namespace Tessel
