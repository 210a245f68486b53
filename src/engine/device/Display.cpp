/*
 * Owns the process's one SDL window and its GL context, and keeps the size that the rest of the
 * engine draws and reads input by. Configure stores what is wanted, and Open later builds the
 * window from it, on screen or hidden. Members that mark the display as open are set only after
 * every step that can fail, so a failed Open leaves isOpen() false. Size and screen sleep may be
 * set before or after opening; each is remembered and reaches the window when there is one.
 */
#include "engine/device/Display.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/Console.h"

namespace Tessel {

namespace {

/// The graphics driver that the context loaded stays mapped to the end: leak checkers would
/// otherwise blame allocations of a library that has gone.
void PinDriverLibraries() {
    // The paths are gathered first and reopened after the walk, so the loader's list is not
    // touched while it is being walked.
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "mesa") || std::strstr(name, "gallium") ||
                         std::strstr(name, "libLLVM")))
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            // Zero goes on to the next library; any other value would end the walk.
            return 0;
        },
        &paths);
    // RTLD_NOLOAD loads nothing new and just finds what is already mapped, while RTLD_NODELETE
    // keeps it mapped from then on. The handle is not needed for that.
    for (const auto& path : paths) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

/// The display that the environment names, as a message shows it.
std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // DISPLAY wins when both are set.
    if (display && *display) return '"' + std::string(display) + '"';
    return '"' + std::string(wayland ? wayland : "") + '"';
}

// A variable that is set but empty counts as no display. Whether the display answers is found out
// in Open.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

}  // namespace

Display& Display::Instance() {
    static Display display;
    return display;
}

void Display::Configure(const DisplayOptions& options) {
    // Open takes its size from _width and _height, not from these options, so a size that SetSize
    // refuses leaves the last good one in force.
    _options = options;
    SetSize(options.width, options.height);
}

bool Display::Open() {
    if (_window) return true;
    // A failed attempt is not repeated, so callers may ask every frame without logging the error
    // again. Close clears the mark, but just when a window was open.
    if (_tried) return false;
    _tried = true;
    // Shaders are held to what phones have.
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
    const bool onScreen = !_options.headless && HasDisplay();
    // Must come before the video subsystem starts, because that is when SDL picks its driver.
    if (!onScreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        _failure = SDL_GetError();
        Console::Instance().Log(LogKind::Error, "No usable graphics driver: " + _failure);
        return false;
    }
    // When the display named cannot be reached, the video library goes on to drivers that draw into
    // memory: the game would then run with nothing on any screen, and say nothing. A driver that the
    // user chose is theirs to choose.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (const char* driver = SDL_GetCurrentVideoDriver();
        onScreen && !(chosen && *chosen) && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        _failure = "the display " + DisplayName() + " cannot be reached";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        Console::Instance().Log(LogKind::Error, "No usable graphics driver: " + _failure);
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (!onScreen) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          _width, _height, flags);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        // Copied before the clean-up, whose own SDL calls could replace the message.
        _failure = SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Console::Instance().Log(LogKind::Error, "No usable graphics driver: " + _failure);
        return false;
    }
    PinDriverLibraries();
    // Swapping does not wait for the screen's refresh, so Present sets no frame rate.
    SDL_GL_SetSwapInterval(0);
    _window = window;
    _context = context;
    _onScreen = onScreen;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    // The window may have got another size than it asked for; a zero answer keeps the old one.
    if (w > 0 && h > 0) _width = w, _height = h;
    using GetString = const unsigned char* (*)(unsigned);
    // Needs the context to be current, which creating it has seen to. The function is looked up at
    // run time, and if it is not found the names stay empty.
    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
        constexpr unsigned renderer = 0x1F01, version = 0x1F02;
        if (const auto* s = get(renderer)) _rendererName = reinterpret_cast<const char*>(s);
        if (const auto* s = get(version)) _rendererVersion = reinterpret_cast<const char*>(s);
    }
    // Applies a choice that may have been made before there was a window.
    AllowScreenSleep(_sleepAllowed);
    return true;
}

void Display::AllowScreenSleep(bool allowed) {
    _sleepAllowed = allowed;
    if (!_window) return;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// For a change that has already happened: it records the size and, unlike SetSize, does not ask
// the window to change.
void Display::NoteResized(std::int32_t width, std::int32_t height) {
    if (width > 0 && height > 0) _width = width, _height = height;
}

void Display::SetSize(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    _width = width;
    _height = height;
    if (_window) {
        SDL_SetWindowSize(static_cast<SDL_Window*>(_window), width, height);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
        // On screen the size that the window really got counts; off screen the size asked for
        // stands.
        if (w > 0 && h > 0 && _onScreen) _width = w, _height = h;
    }
}

void Display::Present() {
    if (_window && _onScreen) SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

void Display::Close() {
    if (!_window) return;
    // The context goes before the window it was made for.
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    _window = nullptr;
    _context = nullptr;
    _tried = false;
}

void Display::Shutdown() {
    Close();
    SDL_Quit();
}

}  // namespace Tessel
