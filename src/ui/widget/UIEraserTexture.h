#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Image;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// A small square mask for a map image, erased area by area as the player explores: 64 pixels a
/// side for maps of up to MapSizeThreashold rows and columns, else 128, point filtered, in a
/// 16-bit format where the device has one. Only the red channel counts: 0 is erased. The image's
/// own material receives the mask as "_RendTex" (the shared interface material is left alone).
/// Main thread only.
class UIEraserTexture : public Tessel::Component {
public:
    static constexpr std::int32_t _minSize = 64;
    static constexpr std::int32_t _maxSize = 128;
    /// Slope of the cut corners of an erased area.
    float Rate = 0.7f;
    std::int32_t MapSizeThreashold = 50;

    /// Sizes the mask for the map and fills it: red = alpha everywhere.
    void Reset(std::int32_t mapRaws, std::int32_t mapCols, std::int32_t alpha);
    /// Erases an octagon centred at (xRate, yRate) of the mask, `width` x `height` mask pixels,
    /// widened on a non-square map (rectWidth x rectHeight as shown) to stay undistorted.
    void Erase(float xRate, float yRate, float rectWidth, float rectHeight, std::int32_t width, std::int32_t height);
    /// The mask's pixels, row by row from the bottom.
    const std::vector<Tessel::Color>& GetTexturePixels() const { return _colorList; }
    /// Restores saved pixels; they must number N x N for the map's mask size N, else nothing changes.
    void SetTexturePixels(const std::vector<Tessel::Color>& colorList, std::int32_t mapWidth, std::int32_t mapHeight);
    void DestroyTexture();
    bool UseSmallSize() const { return _useSmallSize; }

    Tessel::Texture2D* mask() const { return _texRender.Get(); }
    /// How many times the mask has gone to the GPU.
    std::int32_t uploads() const { return _uploads; }

    void Awake() override;

    /// The first of RGB565, RGBA4444 and RGB24 that the device has, else RGBA32.
    static Tessel::TextureFormat MaskFormat();

private:
    void LoadTextureByMapSize(std::int32_t mapRaws, std::int32_t mapCols);
    void MakeMask(std::int32_t size);
    void Upload();

    Tessel::Ref<Tessel::Image> _image;
    Tessel::Ref<Tessel::Texture2D> _texRender;
    std::vector<Tessel::Color> _colorList;
    bool _useSmallSize = true;
    Tessel::Vector2 _pointOne, _pointTwo, _pointThird, _pointForth;
    std::int32_t _uploads = 0;
};

void DescribeUIEraserTexture(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
