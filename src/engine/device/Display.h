#pragma once

#include <cstdint>
#include <string>

namespace Tessel {

/// What the window should be, given before it is first needed.
struct DisplayOptions {
    std::int32_t width = 1280, height = 720;
    /// Draw off screen even when a display is there.
    bool headless = false;
    std::string title = "Vesk";
};

/// The one window and its OpenGL ES 3.0 context. Nothing is opened until a picture is first wanted
/// (Open), so logic runs without any graphics; with no display, or when asked, the window is off
/// screen. When no driver gives a context, Open says so once in one line and keeps answering false.
/// Main thread only.
class Display {
public:
    static Display& Instance();

    /// Takes effect at the next Open; a size also applies to an open window.
    void Configure(const DisplayOptions& options);
    const DisplayOptions& options() const { return _options; }

    /// Opens the window and makes its context current; false when there is no usable driver.
    bool Open();
    bool isOpen() const { return _window != nullptr; }
    /// A real window on a display, as opposed to an off-screen one.
    bool onScreen() const { return _onScreen; }
    /// Why Open failed, or empty.
    const std::string& failure() const { return _failure; }

    /// Drawable size in pixels: the window's when open, else the configured one.
    std::int32_t width() const { return _width; }
    std::int32_t height() const { return _height; }
    /// The size changed by the user or the platform (the window was resized).
    void NoteResized(std::int32_t width, std::int32_t height);
    void SetSize(std::int32_t width, std::int32_t height);

    /// Whether an idle screen may dim and sleep; a window follows it from when it opens.
    void AllowScreenSleep(bool allowed);

    /// Shows what has been drawn (a window only).
    void Present();
    void Close();
    /// Closes and lets go of the platform's video and event services: at the end of the process.
    void Shutdown();

    /// For the input pump: the SDL window, or null.
    void* nativeWindow() const { return _window; }

    /// The driver's name and version, once open; empty before.
    const std::string& rendererName() const { return _rendererName; }
    const std::string& rendererVersion() const { return _rendererVersion; }

private:
    Display() = default;

    DisplayOptions _options;
    void* _window = nullptr;
    void* _context = nullptr;
    std::string _failure, _rendererName, _rendererVersion;
    std::int32_t _width = 1280, _height = 720;
    bool _onScreen = false, _tried = false;
    bool _sleepAllowed = true;
};

}  // namespace Tessel
