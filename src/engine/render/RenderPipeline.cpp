/*
 * Draws the engine's picture once a frame when somebody needs it. The hook set by Install calls
 * RenderFrame, which renders the cameras and the screen passes into the Gpu's screen texture, then
 * saves a pending screenshot from it and copies it to the window.
 */
#include "engine/render/RenderPipeline.h"

#include <GLES3/gl3.h>

#include <fstream>

#include "engine/device/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"

namespace Tessel {

RenderPipeline& RenderPipeline::Instance() {
    static RenderPipeline pipeline;
    return pipeline;
}

void RenderPipeline::Install() {
    if (_installed) return;
    _installed = true;
    FrameLoop::Instance().AddHook(Stage::Render, Delegate<void()>::FromLambda([this] {
                                      if (_wanted || _screenshot || Display::Instance().onScreen()) RenderFrame();
                                  }));
}

void RenderPipeline::CaptureScreenshot(const std::string& path) {
    // Holds one path: a second request before the next drawn frame replaces the first.
    _screenshot = path;
    _screenshotSaved = false;
}

void RenderPipeline::RenderFrame() {
    // Cleared before drawing, so a request made while the cameras render counts for the next
    // frame.
    _wanted = false;
    Gpu& gpu = Gpu::Instance();
    if (!gpu.Ready()) return;
    gpu.ResetDrawCalls();
    gpu.SetTarget(nullptr);
    gpu.Clear(true, true, Color::black());
    for (Camera* camera : Camera::allCameras()) camera->Render();
    Renderer::SettleVisibility();
    // Cameras can draw into textures of their own, so the target is set back before the screen
    // passes.
    gpu.SetTarget(nullptr);
    _screenPasses();
    _lastDrawCalls = gpu.drawCalls();
    ++_framesDrawn;

    RenderTexture* screen = gpu.screen();
    if (_screenshot) {
        const std::string path = *_screenshot;
        _screenshot.reset();
        DecodedImage image{screen->width(), screen->height(), gpu.ReadPixels(0, 0, screen->width(), screen->height())};
        const auto row = static_cast<std::size_t>(image.width) * 4;
        // OpenGL reads rows from the bottom up and PNG stores them from the top down. With 5 rows,
        // 0 swaps with 4 and 1 with 3; row 2 stays.
        for (std::int32_t y = 0; y < image.height / 2; ++y)
            std::swap_ranges(
                image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(image.height - 1 - y)));
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        const auto png = EncodePng(image);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // Closing flushes the buffer, so a write that fails late still shows in the check below.
        out.close();
        _screenshotSaved = static_cast<bool>(out);
        if (!_screenshotSaved) Console::Instance().Log(LogKind::Error, "Cannot write the screenshot " + path);
    }
    if (Display::Instance().onScreen()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen->framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, screen->width(), screen->height(), 0, 0, Display::Instance().width(),
                          Display::Instance().height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        Display::Instance().Present();
        // The raw framebuffer binds above went past Gpu, so its target is set anew.
        gpu.SetTarget(nullptr);
    }
}

}  // namespace Tessel
