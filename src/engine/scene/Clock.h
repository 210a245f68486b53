#pragma once

#include <chrono>
#include <cstdint>

namespace Tessel {

/// The engine's times, in seconds, advanced once a frame by the frame loop. With the fixed step,
/// every frame lasts exactly 1/30 s of all these times, real time included, and nothing sleeps.
/// Main thread only.
class Clock {
public:
    static Clock& Instance();

    float time() const { return static_cast<float>(_time); }
    float unscaledTime() const { return static_cast<float>(_unscaledTime); }
    float deltaTime() const { return _deltaTime; }
    float unscaledDeltaTime() const { return _unscaledDeltaTime; }
    float fixedDeltaTime() const { return _fixedDeltaTime; }
    void set_fixedDeltaTime(float seconds) { _fixedDeltaTime = seconds > 0.0001f ? seconds : 0.0001f; }
    float fixedTime() const { return static_cast<float>(_fixedTime); }
    float timeScale() const { return _timeScale; }
    void set_timeScale(float scale) { _timeScale = scale >= 0 ? scale : 0; }
    /// Real time since the process started (on the fixed step: frames times 1/30).
    float realtimeSinceStartup() const;
    std::int32_t frameCount() const { return _frameCount; }
    /// Frames a second the loop aims at when it is not on the fixed step; -1 for as fast as it can.
    std::int32_t targetFrameRate() const { return _targetFrameRate; }
    void set_targetFrameRate(std::int32_t rate) { _targetFrameRate = rate; }

    bool fixedStep() const { return _fixedStep; }
    /// Also reseeds the engine's random numbers with their fixed seed when turned on.
    void SetFixedStep(bool on);
    static constexpr float FixedFrame = 1.0f / 30.0f;
    /// The longest frame that counts: a longer pause is taken as this.
    static constexpr float MaximumDeltaTime = 1.0f / 3.0f;

    /// Starts a frame: measures how long the last one took. Called by the frame loop.
    void BeginFrame();
    /// How many fixed steps are due this frame, and advances the fixed time by them.
    int TakeFixedSteps();
    /// Sleeps what is left of the frame for the target frame rate. Called by the frame loop.
    void EndFrame();

private:
    Clock();

    using Steady = std::chrono::steady_clock;
    Steady::time_point _start, _frameStart;
    double _time = 0, _unscaledTime = 0, _fixedTime = 0;
    float _deltaTime = 0, _unscaledDeltaTime = 0, _fixedDeltaTime = 0.02f, _timeScale = 1;
    std::int32_t _frameCount = 0, _targetFrameRate = -1;
    bool _fixedStep = false, _begun = false;
};

}  // namespace Tessel
