#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {

struct DecodedImage;

enum class TextureFormat : std::int32_t { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, RGB565 = 7, RGBA4444 = 13, RGBAHalf = 17 };
enum class FilterMode : std::int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
/// Beyond 0..1 a coordinate repeats, mirrors every other repeat, or stays on the edge pixel.
enum class TextureWrapMode : std::int32_t { Repeat = 0, Clamp = 1, Mirror = 2 };
/// How pixels are picked when a texture is drawn larger (magnified: Nearest or Linear) or smaller
/// (minified: any). The mipmap filters pick within the nearest level of halved copies, or blend the
/// two nearest levels; those levels are made from the pixels when such a filter is first drawn.
enum class TextureFilter : std::int32_t {
    Nearest,
    Linear,
    NearestMipmapNearest,
    LinearMipmapNearest,
    NearestMipmapLinear,
    LinearMipmapLinear
};

/// Something a material can sample. The GPU copy is made when it is first drawn. Sampling starts
/// clamped and bilinear; `filterMode` and `wrapMode` set both filters and both directions at once.
class Texture : public Object {
public:
    std::int32_t width() const { return _width; }
    std::int32_t height() const { return _height; }
    /// Point when magnified by Nearest, Trilinear when minified by blending levels, else Bilinear.
    FilterMode filterMode() const;
    void set_filterMode(FilterMode mode);
    /// The horizontal (u) mode.
    TextureWrapMode wrapMode() const { return _wrapModeU; }
    void set_wrapMode(TextureWrapMode mode);
    TextureWrapMode wrapModeU() const { return _wrapModeU; }
    void set_wrapModeU(TextureWrapMode mode);
    TextureWrapMode wrapModeV() const { return _wrapModeV; }
    void set_wrapModeV(TextureWrapMode mode);
    TextureFilter minFilter() const { return _minFilter; }
    void set_minFilter(TextureFilter filter);
    TextureFilter magFilter() const { return _magFilter; }
    /// Nearest or Linear; a mipmap filter magnifies as its own kind (LinearMipmap... as Linear).
    void set_magFilter(TextureFilter filter);
    Vector2 texelSize() const { return {1.0f / static_cast<float>(_width), 1.0f / static_cast<float>(_height)}; }

    /// The GL name, made or brought up to date now; 0 without a graphics context.
    virtual std::uint32_t Bind() = 0;

protected:
    /// Sets the bound texture's sampling when it changed. Without mipmap levels (`mipmapped`
    /// false) a mipmap minifying filter falls back to the filter it picks with within a level.
    void ApplySampling(std::uint32_t handle, bool mipmapped = false);
    bool WantsMipmaps() const { return _minFilter != TextureFilter::Nearest && _minFilter != TextureFilter::Linear; }
    std::int32_t _width = 0, _height = 0;
    TextureFilter _minFilter = TextureFilter::Linear, _magFilter = TextureFilter::Linear;
    TextureWrapMode _wrapModeU = TextureWrapMode::Clamp, _wrapModeV = TextureWrapMode::Clamp;
    bool _samplingDirty = true;
};

/// A picture in memory with a copy on the GPU. Pixels are kept as red, green, blue and alpha bytes,
/// row 0 at the bottom; changes reach the GPU at Apply. Main thread only.
class Texture2D : public Texture {
public:
    Texture2D(std::int32_t width, std::int32_t height, TextureFormat format = TextureFormat::RGBA32,
              bool mipChain = false);

    TextureFormat format() const { return _format; }
    bool mipChain() const { return _mipChain; }

    Color GetPixel(std::int32_t x, std::int32_t y) const;
    void SetPixel(std::int32_t x, std::int32_t y, Color color);
    /// Row by row from the bottom.
    std::vector<Color> GetPixels() const;
    void SetPixels(const std::vector<Color>& colors);
    std::span<const std::uint8_t> rawData() const { return _pixels; }
    void LoadRawTextureData(std::span<const std::uint8_t> rgba);
    /// The pixels to change in place; they reach the GPU at the next Apply or draw.
    std::span<std::uint8_t> mutableData() {
        _dirty = true;
        return _pixels;
    }
    void Apply();
    void Resize(std::int32_t width, std::int32_t height);

    /// Replaces size and pixels with a PNG or JPEG picture and applies; false (and logged) for
    /// bytes that do not decode, leaving the texture as it was.
    bool LoadImage(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> EncodeToPNG() const;
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

    /// Copies pixels of the current render target (source in its pixels, from the lower left) to
    /// (destX, destY) of this texture; Apply to use them.
    void ReadPixels(Rect source, std::int32_t destX, std::int32_t destY);

    std::uint32_t Bind() override;

    /// A shared 4 x 4 white texture.
    static Texture2D* whiteTexture();
    /// A texture from a PNG or JPEG picture; raises DataError for bad bytes.
    static Texture2D* FromImage(std::span<const std::uint8_t> bytes);
    /// A texture of decoded pixels (rows from the top, as files keep them).
    static Texture2D* FromPixels(DecodedImage image);

protected:
    void OnDestroyObject() override;

private:
    std::size_t Offset(std::int32_t x, std::int32_t y) const;
    std::vector<std::uint8_t> _pixels;
    TextureFormat _format;
    std::uint32_t _handle = 0;
    bool _mipChain, _dirty = true, _mipmapsMade = false;
};

}  // namespace Tessel
