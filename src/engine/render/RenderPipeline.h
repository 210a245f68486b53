#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundation/Delegate.h"

namespace Tessel {

class Camera;

/// Draws the frame at the frame loop's render stage, only when a picture is wanted: always with a
/// window on the screen, otherwise when one has been asked for (a screenshot, a read of the
/// screen). Cameras draw in order of depth; after each camera its own passes run (interfaces drawn
/// for that camera), then the screen passes (overlay interfaces, the debug overlay) on top of all.
/// Main thread only.
class RenderPipeline {
public:
    static RenderPipeline& Instance();

    /// Hooks the render stage; once per process.
    void Install();
    /// Draws now: every camera, then the screen passes; shows it in the window.
    void RenderFrame();
    /// The next render stage draws even off screen.
    void RequestPicture() { _wanted = true; }
    /// Saves the next frame drawn as a PNG file; a file that cannot be written is an error line.
    void CaptureScreenshot(const std::string& path);
    /// Whether the last screenshot asked for has been written.
    bool screenshotSaved() const { return _screenshotSaved; }

    void AddCameraPass(Delegate<void(Camera&)> pass) { _cameraPasses.Add(std::move(pass)); }
    void AddScreenPass(Delegate<void()> pass) { _screenPasses.Add(std::move(pass)); }
    /// Runs the camera passes for one camera (the camera calls it after its renderers).
    void RunCameraPasses(Camera& camera) { _cameraPasses(camera); }

    /// Draw calls of the last frame drawn.
    std::int32_t lastDrawCalls() const { return _lastDrawCalls; }
    std::int64_t framesDrawn() const { return _framesDrawn; }

private:
    RenderPipeline() = default;
    Multicast<void(Camera&)> _cameraPasses;
    Multicast<void()> _screenPasses;
    std::optional<std::string> _screenshot;
    std::int32_t _lastDrawCalls = 0;
    std::int64_t _framesDrawn = 0;
    bool _wanted = false, _installed = false, _screenshotSaved = false;
};

}  // namespace Tessel
