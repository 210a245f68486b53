#pragma once

#include <cstdint>

#include "engine/render/Texture.h"

namespace Tessel {

/// A texture that cameras and blits draw into, with a depth buffer when asked. Temporary ones come
/// from a pool by size and go back to it. Main thread only.
/// How a render texture stores its colour. The default is 8 bits a channel; the high-dynamic-range
/// default keeps half floats, so values above 1 survive until something with fewer bits is drawn.
enum class RenderTextureFormat : std::int32_t {
    ARGB32 = 0,
    Default = 1,
    DefaultHDR = 2,
    RGB565 = 3,
    ARGB4444 = 4,
    ARGBHalf = 5,
    /// Depth (and stencil) alone, which shaders read in the red channel, 0 near to 1 far.
    Depth = 6,
};

class RenderTexture : public Texture {
public:
    RenderTexture(std::int32_t width, std::int32_t height, std::int32_t depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::Default);

    std::int32_t depth() const { return _depthBits; }
    RenderTextureFormat format() const { return _format; }
    /// Tells the GPU that the present contents are no longer wanted (the next draw need not keep
    /// them); what it shows until drawn again is undefined.
    void DiscardContents();
    /// Whether this device can draw into a texture of the format (asks the GPU once per format;
    /// false without a context).
    static bool SupportsFormat(RenderTextureFormat format);
    /// Makes the GPU side now (Bind does too); false without a context.
    bool Create();
    bool IsCreated() const { return _framebuffer != 0; }
    void Release();
    std::uint32_t Bind() override;
    std::uint32_t framebuffer() { return Create() ? _framebuffer : 0; }

    static RenderTexture* GetTemporary(std::int32_t width, std::int32_t height, std::int32_t depthBits = 0,
                                       RenderTextureFormat format = RenderTextureFormat::Default);
    static void ReleaseTemporary(RenderTexture* texture);

    /// The target of later draws and of Texture2D::ReadPixels: null for the screen.
    static RenderTexture* active();
    static void set_active(RenderTexture* texture);

protected:
    void OnDestroyObject() override;

private:
    std::int32_t _depthBits;
    RenderTextureFormat _format;
    std::uint32_t _texture = 0, _framebuffer = 0, _depthBuffer = 0;
};

}  // namespace Tessel
