/*
 * Owns the one vertex array and pair of buffers that draws share, and wraps the OpenGL state
 * around them. The first call to Ready opens the display and creates these objects; without a
 * context the drawing and state calls do nothing. Each draw uploads its own vertices, so no
 * geometry is kept between draws. Target, viewport, stencil and depth settings last until changed,
 * and choosing a target resets the viewport, so a custom viewport must come after it.
 */
#include "engine/render/Gpu.h"

#include <GLES3/gl3.h>
#include <algorithm>

#include "engine/device/Display.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace Tessel {

Gpu& Gpu::Instance() {
    static Gpu gpu;
    return gpu;
}

bool Gpu::Ready() {
    if (_ready) return true;
    // Opening is tried once; after a failure, later calls return false without touching the
    // display again.
    if (_tried) return false;
    _tried = true;
    if (!Display::Instance().Open()) return false;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    // The vertex array remembers the attribute layout and the index buffer, so draws need only
    // bind it. It does not remember the GL_ARRAY_BUFFER binding, which is why draws bind that
    // buffer again before uploading.
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // NOLINTBEGIN(performance-no-int-to-ptr): GL takes an attribute's offset in the buffer as a pointer
    glEnableVertexAttribArray(0);
    // Slots 0, 1 and 2 carry position, colour and uv; shader inputs must use the same numbers.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // NOLINTEND(performance-no-int-to-ptr)
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5
    // = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Rows are tightly packed. The default alignment of 4 would expect padding after a row of,
    // say, 9 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    _ready = true;
    return true;
}

// Compares sizes on each call, and a resized display gets a new, empty texture while the old one
// is destroyed. The pointer should therefore be fetched again, not stored.
RenderTexture* Gpu::screen() {
    const std::int32_t w = Display::Instance().width(), h = Display::Instance().height();
    if (!Object::IsAlive(_screen) || _screen->width() != w || _screen->height() != h) {
        if (Object::IsAlive(_screen)) Object::DestroyImmediate(_screen);
        _screen = Object::New<RenderTexture>(w, h, 24);
        _screen->set_name("Screen");
    }
    return _screen;
}

void Gpu::SetTarget(RenderTexture* target) {
    if (!Ready()) return;
    RenderTexture* actual = target ? target : screen();
    // Keeps the null, so target() reports null for the screen although the screen texture's
    // framebuffer is bound.
    _target = target;
    glBindFramebuffer(GL_FRAMEBUFFER, actual->framebuffer());
    SetViewport(Rect(0, 0, static_cast<float>(actual->width()), static_cast<float>(actual->height())));
}

void Gpu::SetViewport(Rect pixels) {
    if (!Ready()) return;
    glViewport(static_cast<GLint>(pixels.x), static_cast<GLint>(pixels.y), static_cast<GLsizei>(pixels.width),
               static_cast<GLsizei>(pixels.height));
}

void Gpu::Clear(bool color, bool depth, Color background) {
    if (!Ready()) return;
    GLbitfield bits = 0;
    if (color) {
        glClearColor(background.r, background.g, background.b, background.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // glClear obeys the write masks, so depth and stencil writes must be on or the clear would
        // leave old values behind.
        glDepthMask(GL_TRUE);
        glClearDepthf(1);
        glStencilMask(0xFF);
        glClearStencil(0);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

void Gpu::ClearStencil() {
    if (!Ready()) return;
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
}

void Gpu::SetStencil(const StencilState& state) {
    if (!Ready()) return;
    const GLboolean color = state.color ? GL_TRUE : GL_FALSE;
    // Set before the early return, so that going back to the default state also turns colour
    // writes on again.
    glColorMask(color, color, color, color);
    if (state.level == 0 && state.write == StencilState::Write::Keep) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // Masks nest by counting: an opening at level 0 raises its pixels to 1, content at level 1
    // shows only there, and an inner opening at level 1 raises its part to 2. Closing draws at the
    // raised level and lowers it again. Pixels that fail the test keep their count.
    glStencilFunc(GL_EQUAL, state.level, 0xFF);
    const GLenum pass = state.write == StencilState::Write::Increment   ? GL_INCR
                        : state.write == StencilState::Write::Decrement ? GL_DECR
                                                                        : GL_KEEP;
    glStencilOp(GL_KEEP, GL_KEEP, pass);
}

void Gpu::SetDepthTest(bool on) {
    if (!Ready()) return;
    if (on) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
}

void Gpu::Draw(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, Material& material,
               Texture* mainTexture, const Matrix4x4& mvp, const std::optional<Rect>& scissor,
               const Matrix4x4& objectToWorld, std::int32_t onlyPass) {
    if (vertices.empty() || indices.empty() || !Ready()) return;
    const std::int32_t first = onlyPass < 0 ? 0 : onlyPass;
    // A pass the material lacks gives an empty range: pass 2 of a two-pass material runs from 2 to
    // min(3, 2) = 2.
    const std::int32_t end = onlyPass < 0 ? material.passCount() : std::min(onlyPass + 1, material.passCount());
    for (std::int32_t pass = first; pass < end; ++pass) {
        // A pass that cannot be applied ends the whole draw; passes before it stay drawn.
        if (!material.Apply(pass, mainTexture, mvp, objectToWorld)) return;
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(scissor->x), static_cast<GLint>(scissor->y),
                      static_cast<GLsizei>(std::max(0.0f, scissor->width)),
                      static_cast<GLsizei>(std::max(0.0f, scissor->height)));
        }
        glBindVertexArray(_vao);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        // Replacing the buffer's whole store lets the driver hand out new memory instead of
        // waiting for earlier draws that still read the old.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
                     GL_STREAM_DRAW);
        const bool additive = material.shader()->additive(pass);
        if (additive) glBlendFunc(GL_ONE, GL_ONE);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        // Other draws rely on the usual blending set in Ready, so it is restored at once.
        if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (scissor) glDisable(GL_SCISSOR_TEST);
        ++_drawCalls;
    }
}

void Gpu::DrawLines(std::span<const Vertex> vertices, Material& material, const Matrix4x4& mvp) {
    if (vertices.size() < 2 || !Ready()) return;
    if (!material.Apply(0, nullptr, mvp, Matrix4x4::identity())) return;
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
    // GL_LINES takes vertices in pairs and ignores an odd last one.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size()));
    ++_drawCalls;
}

std::vector<std::uint8_t> Gpu::ReadPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // Four bytes a pixel, so 10 x 2 gives 80; negative sizes count as 0. Without a context the
    // buffer comes back full size and zeroed.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(0, width)) *
                                  static_cast<std::size_t>(std::max(0, height)) * 4);
    if (out.empty() || !Ready()) return out;
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

}  // namespace Tessel
