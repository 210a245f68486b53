/*
 * Turns the steady clock, or a constant frame length, into the engine's scaled, unscaled and fixed
 * times. BeginFrame must come first in a frame: TakeFixedSteps catches up with the time it sets,
 * and EndFrame sleeps relative to the start it records.
 */
#include "engine/scene/Clock.h"

#include <algorithm>
#include <thread>

#include "engine/scene/Random.h"

namespace Tessel {

Clock& Clock::Instance() {
    static Clock clock;
    return clock;
}

Clock::Clock() : _start(Steady::now()), _frameStart(_start) {}

void Clock::SetFixedStep(bool on) {
    _fixedStep = on;
    if (on) Random::Instance().InitState(Random::FixedSeed);
}

float Clock::realtimeSinceStartup() const {
    if (_fixedStep) return static_cast<float>(_frameCount) * FixedFrame;
    return std::chrono::duration<float>(Steady::now() - _start).count();
}

void Clock::BeginFrame() {
    auto now = Steady::now();
    float real = _fixedStep ? FixedFrame : std::chrono::duration<float>(now - _frameStart).count();
    // The first frame has no predecessor to measure, so it lasts zero in real time.
    if (!_begun) real = _fixedStep ? FixedFrame : 0.0f;
    _begun = true;
    _frameStart = now;
    _unscaledDeltaTime = std::min(real, MaximumDeltaTime);
    _deltaTime = _unscaledDeltaTime * _timeScale;
    _unscaledTime += _unscaledDeltaTime;
    _time += _deltaTime;
    ++_frameCount;
}

int Clock::TakeFixedSteps() {
    int steps = 0;
    // The tolerance absorbs rounding. With 0.02 steps and 1/30 frames, the first frame takes one
    // step and the second two.
    while (_fixedTime + _fixedDeltaTime <= _time + 1e-6 && steps < 64) {
        _fixedTime += _fixedDeltaTime;
        ++steps;
    }
    if (steps == 64) _fixedTime = _time;  // far behind: catch up rather than spiral
    return steps;
}

void Clock::EndFrame() {
    if (_fixedStep || _targetFrameRate <= 0) return;
    auto frame = std::chrono::duration<double>(1.0 / _targetFrameRate);
    auto wake = _frameStart + std::chrono::duration_cast<Steady::duration>(frame);
    if (wake > Steady::now()) std::this_thread::sleep_until(wake);
}

}  // namespace Tessel
