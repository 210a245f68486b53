#pragma once

namespace Vesk::VeskEngine::Base {

/// The engine's clock, read once a frame by the base module's update, so that everything that
/// reads these in one frame sees the same numbers. Seconds; 0 until the first Update.
/// Main thread only.
class TimeHelper {
public:
    /// Scaled game time since start-up.
    static float curTime() { return _curTime; }
    /// Real, unscaled time since start-up.
    static float curRealtime() { return _curRealtime; }
    /// Scaled duration of the frame.
    static float curDeltaTime() { return _curDeltaTime; }

    static void Update();

private:
    static inline float _curTime = 0;
    static inline float _curRealtime = 0;
    static inline float _curDeltaTime = 0;
};

}  // namespace Vesk::VeskEngine::Base
