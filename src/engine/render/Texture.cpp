/*
 * Keeps pictures as RGBA bytes in memory and copies them to OpenGL ES textures on demand. Setters
 * and pixel writers only change memory and raise a dirty flag; Bind then does the GL work in
 * order: name, pixels, mipmaps, sampling. Pixels and sampling have separate flags, so changing a
 * filter does not upload the picture again. Rows are stored bottom first, so everything that
 * crosses to or from an image file passes through FlipRows.
 */
#include "engine/render/Texture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Gpu.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Console.h"

namespace Tessel {

namespace {

// Clamps before scaling, so out-of-range colours saturate instead of wrapping, and rounds to
// nearest: 0.5 gives 127.5 and is stored as 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Runs before any member changes in Resize, so a refused size leaves the old picture intact.
void CheckSide(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || width > MaxImageSide || height > MaxImageSide)
        throw ArgumentError("a texture of " + std::to_string(width) + " x " + std::to_string(height));
}

/// Files keep the top row first; textures the bottom one.
void FlipRows(std::vector<std::uint8_t>& rgba, std::int32_t width, std::int32_t height) {
    const auto row = static_cast<std::size_t>(width) * 4;
    // Swapping outer rows inwards leaves the middle row of an odd height in place: with 5 rows, 0
    // and 4 swap, then 1 and 3. Doing it twice restores the picture, so the same function serves
    // loading and saving.
    for (std::int32_t y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)));
}

}  // namespace

// Several filter pairs share one answer, so setting the mode just read can change the filters: a
// Linear magnifier with NearestMipmapNearest reads as Bilinear, and setting Bilinear makes the
// minifier Linear.
FilterMode Texture::filterMode() const {
    if (_magFilter == TextureFilter::Nearest) return FilterMode::Point;
    if (_minFilter == TextureFilter::NearestMipmapLinear || _minFilter == TextureFilter::LinearMipmapLinear)
        return FilterMode::Trilinear;
    return FilterMode::Bilinear;
}

void Texture::set_filterMode(FilterMode mode) {
    _magFilter = mode == FilterMode::Point ? TextureFilter::Nearest : TextureFilter::Linear;
    // Only Trilinear picks a mipmap filter here, which is what makes WantsMipmaps true and Bind
    // build the levels.
    _minFilter = mode == FilterMode::Trilinear ? TextureFilter::LinearMipmapLinear : _magFilter;
    _samplingDirty = true;
}

void Texture::set_wrapMode(TextureWrapMode mode) {
    _wrapModeU = _wrapModeV = mode;
    _samplingDirty = true;
}

void Texture::set_wrapModeU(TextureWrapMode mode) {
    _wrapModeU = mode;
    _samplingDirty = true;
}

void Texture::set_wrapModeV(TextureWrapMode mode) {
    _wrapModeV = mode;
    _samplingDirty = true;
}

void Texture::set_minFilter(TextureFilter filter) {
    _minFilter = filter;
    _samplingDirty = true;
}

void Texture::set_magFilter(TextureFilter filter) {
    // GL accepts only nearest or linear for magnifying, so the mipmap part is dropped here and
    // ApplySampling can pass the value on as it is.
    _magFilter = filter == TextureFilter::Nearest || filter == TextureFilter::NearestMipmapNearest ||
                         filter == TextureFilter::NearestMipmapLinear
                     ? TextureFilter::Nearest
                     : TextureFilter::Linear;
    _samplingDirty = true;
}

void Texture::ApplySampling(std::uint32_t handle, bool mipmapped) {
    // With no handle the flag stays set, so the settings are applied once a texture exists. When
    // nothing changed the texture is not bound either, so callers cannot count on this call to
    // bind it.
    if (!_samplingDirty || !handle) return;
    glBindTexture(GL_TEXTURE_2D, handle);
    auto wrap = [](TextureWrapMode mode) -> GLint {
        switch (mode) {
            case TextureWrapMode::Repeat:
                return GL_REPEAT;
            case TextureWrapMode::Mirror:
                return GL_MIRRORED_REPEAT;
            case TextureWrapMode::Clamp:
                break;
        }
        return GL_CLAMP_TO_EDGE;
    };
    // A mipmap filter on a texture without its levels makes it incomplete in GL, and it would
    // sample as black; hence the fallback to the filter within one level.
    auto filter = [mipmapped](TextureFilter f) -> GLint {
        switch (f) {
            case TextureFilter::Nearest:
                return GL_NEAREST;
            case TextureFilter::Linear:
                return GL_LINEAR;
            case TextureFilter::NearestMipmapNearest:
                return mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            case TextureFilter::LinearMipmapNearest:
                return mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            case TextureFilter::NearestMipmapLinear:
                return mipmapped ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
            case TextureFilter::LinearMipmapLinear:
                return mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        }
        return GL_LINEAR;
    };
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter(_minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter(_magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(_wrapModeU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(_wrapModeV));
    _samplingDirty = false;
}

Texture2D::Texture2D(std::int32_t width, std::int32_t height, TextureFormat format, bool mipChain)
    : _format(format), _mipChain(mipChain) {
    CheckSide(width, height);
    _width = width;
    _height = height;
    // Four bytes a pixel whatever the format says, all zero, so a new texture is transparent
    // black. The casts come before the product so that it is not computed in 32 bits.
    _pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

// Byte position of a pixel's red value, with coordinates pulled to the nearest edge. In a 4 x 4
// texture (5, 1) becomes (3, 1), which gives (1 * 4 + 3) * 4 = 28.
std::size_t Texture2D::Offset(std::int32_t x, std::int32_t y) const {
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
}

Color Texture2D::GetPixel(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* p = &_pixels[Offset(x, y)];
    return {static_cast<float>(p[0]) / 255.0f, static_cast<float>(p[1]) / 255.0f, static_cast<float>(p[2]) / 255.0f,
            static_cast<float>(p[3]) / 255.0f};
}

void Texture2D::SetPixel(std::int32_t x, std::int32_t y, Color c) {
    // Unlike GetPixel, which reads the edge pixel for outside coordinates, a write outside is
    // dropped; without this test Offset would paint over the edge.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    std::uint8_t* p = &_pixels[Offset(x, y)];
    p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
    _dirty = true;
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(_pixels.size() / 4);
    for (std::int32_t y = 0; y < _height; ++y)
        for (std::int32_t x = 0; x < _width; ++x) out.push_back(GetPixel(x, y));
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    // The count must match exactly, one colour per pixel: a 4 x 4 texture takes 16.
    if (colors.size() != _pixels.size() / 4)
        throw ArgumentError("SetPixels needs " + std::to_string(_pixels.size() / 4) + " colours, not " +
                            std::to_string(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const Color& c = colors[i];
        _pixels[i * 4] = ToByte(c.r), _pixels[i * 4 + 1] = ToByte(c.g), _pixels[i * 4 + 2] = ToByte(c.b),
                    _pixels[i * 4 + 3] = ToByte(c.a);
    }
    _dirty = true;
}

void Texture2D::LoadRawTextureData(std::span<const std::uint8_t> rgba) {
    if (rgba.size() != _pixels.size()) throw ArgumentError("the raw data does not match the texture's size");
    _pixels.assign(rgba.begin(), rgba.end());
    _dirty = true;
}

void Texture2D::Apply() {
    // Forces an upload even if nothing was marked as changed. Without a graphics context Bind
    // returns early and the flag stays set, so the upload happens at a later Bind.
    _dirty = true;
    Bind();
}

void Texture2D::Resize(std::int32_t width, std::int32_t height) {
    CheckSide(width, height);
    _width = width;
    _height = height;
    _pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    _dirty = true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    try {
        // Decoding goes into a local, so a DataError here leaves size and pixels untouched. Other
        // kinds of exception pass through to the caller.
        DecodedImage image = DecodeImage(bytes);
        FlipRows(image.rgba, image.width, image.height);
        _width = image.width;
        _height = image.height;
        _pixels = std::move(image.rgba);
        Apply();
        return true;
    } catch (const DataError& e) {
        Console::Instance().Log(LogKind::Error, "Texture " + name() + " cannot load the image: " + e.what());
        return false;
    }
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    // Works on a copy of the pixels, since flipping happens in place and the texture must keep its
    // bottom-first rows.
    DecodedImage image{_width, _height, _pixels};
    FlipRows(image.rgba, _width, _height);
    return EncodePng(image);
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    DecodedImage image{_width, _height, _pixels};
    FlipRows(image.rgba, _width, _height);
    return EncodeJpeg(image, quality);
}

void Texture2D::ReadPixels(Rect source, std::int32_t destX, std::int32_t destY) {
    const auto sx = static_cast<std::int32_t>(source.x), sy = static_cast<std::int32_t>(source.y);
    // Clips to the right and top edges of this texture: at destX 60 in a 64 wide texture, a source
    // 10 wide is cut to 4. A negative destination is refused as a whole rather than clipped.
    const std::int32_t w = std::min(static_cast<std::int32_t>(source.width), _width - destX);
    const std::int32_t h = std::min(static_cast<std::int32_t>(source.height), _height - destY);
    if (w <= 0 || h <= 0 || destX < 0 || destY < 0) return;
    const auto read = Gpu::Instance().ReadPixels(sx, sy, w, h);
    // The data read is packed at w pixels a row while the texture is _width wide, so each row is
    // placed on its own.
    for (std::int32_t y = 0; y < h; ++y)
        std::copy_n(read.begin() + static_cast<std::ptrdiff_t>(y) * w * 4, w * 4,
                    _pixels.begin() + static_cast<std::ptrdiff_t>(Offset(destX, destY + y)));
    _dirty = true;
}

std::uint32_t Texture2D::Bind() {
    if (!Gpu::Instance().Ready()) return 0;
    if (!_handle) {
        glGenTextures(1, &_handle);
        // A new GL name has neither pixels nor sampling settings, so both must be sent whatever
        // the flags said before.
        _dirty = _samplingDirty = true;
    }
    if (_dirty) {
        glBindTexture(GL_TEXTURE_2D, _handle);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, _pixels.data());
        _dirty = false;
        // The new upload replaces level 0 only, so smaller levels made from the old pixels are
        // stale.
        _mipmapsMade = false;
    }
    if (WantsMipmaps() && !_mipmapsMade) {
        glBindTexture(GL_TEXTURE_2D, _handle);
        glGenerateMipmap(GL_TEXTURE_2D);
        // Sampling is sent again because the minifying filter may have been set to its fallback
        // while no levels existed.
        _mipmapsMade = _samplingDirty = true;
    }
    ApplySampling(_handle, _mipmapsMade);
    return _handle;
}

void Texture2D::OnDestroyObject() {
    if (_handle && Gpu::Instance().ready()) glDeleteTextures(1, &_handle);
    _handle = 0;
}

Texture2D* Texture2D::whiteTexture() {
    static Ref<Texture2D> white;
    // Made at the first call, and again if the reference has become empty since.
    if (!white) {
        white = Object::New<Texture2D>(4, 4);
        white->set_name("White");
        white->SetPixels(std::vector<Color>(16, Color::white()));
    }
    return white.Get();
}

Texture2D* Texture2D::FromImage(std::span<const std::uint8_t> bytes) {
    return FromPixels(DecodeImage(bytes));
}

Texture2D* Texture2D::FromPixels(DecodedImage image) {
    // The image is taken by value, so the flip changes this function's own copy. The size is
    // checked by the constructor and the byte count by LoadRawTextureData.
    FlipRows(image.rgba, image.width, image.height);
    auto* texture = Object::New<Texture2D>(image.width, image.height);
    texture->LoadRawTextureData(image.rgba);
    return texture;
}

}  // namespace Tessel
