/*
 * Seeds the one shared generator on first use, so the clock's fixed-step setting must be made
 * before anything asks for Random.
 */
#include "engine/scene/Random.h"

#include <chrono>

#include "engine/scene/Clock.h"

namespace Tessel {

Random& Random::Instance() {
    static Random random;
    return random;
}

Random::Random() {
    auto seed = Clock::Instance().fixedStep()
                    ? FixedSeed
                    : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    _engine.seed(seed);
}

}  // namespace Tessel
