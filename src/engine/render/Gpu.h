#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/foundation/Maths.h"

namespace Tessel {

class Material;
class RenderTexture;
class Texture;

/// One corner of a triangle as the engine draws it.
struct Vertex {
    Vector3 position;
    Color color = Color::white();
    Vector2 uv;
};

/// How a draw uses the stencil buffer, which counts the masks that cover each pixel: the draw shows
/// only where the count equals `level`, raises the count there by one (a mask opening) or lowers
/// it (a mask closing) when asked, and writes colour unless `color` is off.
struct StencilState {
    enum class Write : std::uint8_t { Keep, Increment, Decrement };
    std::int32_t level = 0;
    Write write = Write::Keep;
    bool color = true;
    bool operator==(const StencilState&) const = default;
};

/// The OpenGL ES 3.0 context and the few calls that every drawer goes through. Ready() makes the
/// context on first need. Counts the draws of the current frame. Main thread only.
class Gpu {
public:
    static Gpu& Instance();

    /// Whether there is a context (made now when there is none yet).
    bool Ready();
    bool ready() const { return _ready; }

    /// Draws triangles with a material (its texture `_MainTex` replaced by `mainTexture` when one is
    /// given) and a model-view-projection matrix, clipped to `scissor` (target pixels) when set.
    /// Every pass of the material in turn, or only `onlyPass` when it is not negative (nothing when
    /// the material has no such pass).
    void Draw(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, Material& material,
              Texture* mainTexture, const Matrix4x4& mvp, const std::optional<Rect>& scissor = std::nullopt,
              const Matrix4x4& objectToWorld = Matrix4x4::identity(), std::int32_t onlyPass = -1);
    /// Lines between pairs of vertices.
    void DrawLines(std::span<const Vertex> vertices, Material& material, const Matrix4x4& mvp);

    /// Makes a texture (null for the screen) the target of later draws, with a viewport in its pixels.
    void SetTarget(RenderTexture* target);
    void SetViewport(Rect pixels);
    RenderTexture* target() const { return _target; }
    void Clear(bool color, bool depth, Color background);
    /// Empties the stencil of the current target.
    void ClearStencil();
    /// Applies to later draws; the default state leaves the stencil alone.
    void SetStencil(const StencilState& state);
    /// Later draws are hidden behind nearer depth already drawn, and write no depth of their own.
    void SetDepthTest(bool on);
    /// Pixels of the current target, rows from the bottom.
    std::vector<std::uint8_t> ReadPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    std::int32_t drawCalls() const { return _drawCalls; }
    void ResetDrawCalls() { _drawCalls = 0; }
    /// The screen as drawn: a texture of the screen's size that the window shows.
    RenderTexture* screen();

private:
    Gpu() = default;
    std::uint32_t _vao = 0, _vbo = 0, _ibo = 0;
    RenderTexture* _target = nullptr;
    RenderTexture* _screen = nullptr;
    std::int32_t _drawCalls = 0;
    bool _ready = false, _tried = false;
};

}  // namespace Tessel
