#pragma once

#include <cstdint>

#include "engine/render/Texture.h"

namespace Tessel {

/// A texture that cameras and blits draw into, with a depth buffer when asked. Temporary ones come
/// from a pool by size and go back to it. Main thread only.
class RenderTexture : public Texture {
public:
    RenderTexture(std::int32_t width, std::int32_t height, std::int32_t depthBits = 24);

    std::int32_t depth() const { return _depthBits; }
    /// Makes the GPU side now (Bind does too); false without a context.
    bool Create();
    bool IsCreated() const { return _framebuffer != 0; }
    void Release();
    std::uint32_t Bind() override;
    std::uint32_t framebuffer() { return Create() ? _framebuffer : 0; }

    static RenderTexture* GetTemporary(std::int32_t width, std::int32_t height, std::int32_t depthBits = 0);
    static void ReleaseTemporary(RenderTexture* texture);

    /// The target of later draws and of Texture2D::ReadPixels: null for the screen.
    static RenderTexture* active();
    static void set_active(RenderTexture* texture);

protected:
    void OnDestroyObject() override;

private:
    std::int32_t _depthBits;
    std::uint32_t _texture = 0, _framebuffer = 0, _depthBuffer = 0;
};

}  // namespace Tessel
