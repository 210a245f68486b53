/*
 * Keeps a square mask twice, as a texture and as a colour list on the CPU, and clears its red
 * channel area by area. Awake makes the small mask; Reset and SetTexturePixels choose the size
 * from the map, fill both copies and upload them. Erase changes single pixels in both copies and
 * uploads only if something changed. Both copies must keep the same size and content, since Erase
 * decides from the list what is left to clear, and GetTexturePixels hands that list out.
 */
#include "ui/widget/UIEraserTexture.h"

#include <algorithm>
#include <cmath>

#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/foundation/Numeric.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;

namespace {

/// The formats a texture of this engine uploads on every device it runs on (OpenGL ES 3.0 has
/// them all as core formats).
bool Supports(Tessel::TextureFormat f) {
    using F = Tessel::TextureFormat;
    return f == F::RGB565 || f == F::RGBA4444 || f == F::RGB24 || f == F::RGBA32;
}

}  // namespace

Tessel::TextureFormat UIEraserTexture::MaskFormat() {
    using F = Tessel::TextureFormat;
    // The order is the preference: the first format that Supports accepts is returned.
    for (F f : {F::RGB565, F::RGBA4444, F::RGB24})
        if (Supports(f)) return f;
    if (!Supports(F::RGBA32)) VLogger::Warning("不支持RGB565,RGBA4444,RGB24,ARGB32!");
    return F::RGBA32;
}

void UIEraserTexture::Awake() {
    _image = sceneObject()->GetComponent<Tessel::Image>();
    // Has to agree with the size made on the next line, because LoadTextureByMapSize trusts this
    // flag to tell whether the current mask fits.
    _useSmallSize = true;
    MakeMask(_minSize);
}

// Replaces the texture and reads the list back from the new one, so the list has size x size
// entries from the start. Earlier erasures are lost, so callers fill the mask afterwards.
void UIEraserTexture::MakeMask(std::int32_t size) {
    if (_texRender) Tessel::Object::DestroyImmediate(_texRender.Get());
    _texRender = Tessel::Object::New<Tessel::Texture2D>(size, size, MaskFormat(), false);
    _texRender->set_filterMode(Tessel::FilterMode::Point);
    _colorList = _texRender->GetPixels();
}

void UIEraserTexture::LoadTextureByMapSize(std::int32_t mapRaws, std::int32_t mapCols) {
    // Both sides must be within the threshold: with 50, a 50 x 50 map gets the small mask and a 51
    // x 10 map the large one.
    const bool small = mapRaws <= MapSizeThreashold && mapCols <= MapSizeThreashold;
    // A mask of the right size is reused with its pixels; after DestroyTexture there is none, so
    // one is made whatever the flag says.
    if (_texRender && small == _useSmallSize) return;
    MakeMask(small ? _minSize : _maxSize);
    _useSmallSize = small;
}

void UIEraserTexture::Upload() {
    _texRender->Apply();
    ++_uploads;
    // Only a material of the image's own: the shared interface material serves every graphic.
    if (_image && _image->material() != Tessel::Graphic::defaultMaterial())
        _image->material()->SetTexture("_RendTex", _texRender.Get());
}

void UIEraserTexture::Reset(std::int32_t mapRaws, std::int32_t mapCols, std::int32_t alpha) {
    LoadTextureByMapSize(mapRaws, mapCols);
    // Only red is overwritten and alpha is not scaled: 1 becomes 1.0, and 0 makes the whole mask
    // count as erased.
    for (Tessel::Color& c : _colorList) c.r = static_cast<float>(alpha);
    _texRender->SetPixels(_colorList);
    Upload();
}

void UIEraserTexture::Erase(float xRate, float yRate, float rectWidth, float rectHeight, std::int32_t width,
                            std::int32_t height) {
    if (!_texRender) return;
    const std::int32_t N = _texRender->width();
    // Saturates, so a huge quotient from a very narrow rectangle ends at the integer limit instead
    // of overflowing the conversion.
    const auto floorInt = [](double v) { return Tessel::SaturateCast<std::int32_t>(std::floor(v)); };
    const std::int32_t cx = floorInt(static_cast<double>(N) * xRate);
    const std::int32_t cy = floorInt(static_cast<double>(N) * yRate);
    const std::int32_t w2 = width / 2, h2 = height / 2;
    // The half size grows along the shorter side of the rectangle, where mask pixels are drawn
    // narrower. For a 16 x 16 area on a 100 x 200 rectangle, hx = 8 * 200 / 100 = 16 and hy stays
    // 8.
    std::int32_t hx = w2, hy = h2;
    if (rectWidth < rectHeight)
        hx = floorInt(static_cast<double>(w2) * rectHeight / rectWidth);
    else
        hy = floorInt(static_cast<double>(h2) * rectWidth / rectHeight);
    // The box is half open and clipped to the mask. The sums are 64-bit because a saturated centre
    // or half size would overflow 32 bits.
    const auto x0 = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{cx} - hx));
    const auto x1 = static_cast<std::int32_t>(std::min<std::int64_t>(N, std::int64_t{cx} + hx));
    const auto y0 = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{cy} - hy));
    const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(N, std::int64_t{cy} + hy));
    if (x0 >= x1) return;
    // The cuts start a quarter of the clipped height from the top and bottom. With N = 64, centre
    // (32, 32), hx = 16 and hy = 8, the box is x 16 to 48 and y 24 to 40, g is 4, and the upper
    // points are (16, 36) and (48, 36).
    const std::int32_t g = (y1 - y0) / 4;
    _pointOne = {static_cast<float>(x0), static_cast<float>(y1 - g)};
    _pointTwo = {static_cast<float>(x1), static_cast<float>(y1 - g)};
    _pointThird = {static_cast<float>(x0), static_cast<float>(y0 + g)};
    _pointForth = {static_cast<float>(x1), static_cast<float>(y0 + g)};
    const float R = Rate;
    bool changed = false;
    for (std::int32_t x = x0; x < x1; ++x)
        for (std::int32_t y = y0; y < y1; ++y) {
            const Tessel::Vector2 p{static_cast<float>(x), static_cast<float>(y)};
            const Tessel::Vector2 d1 = p - _pointOne, d2 = p - _pointTwo, d3 = p - _pointThird, d4 = p - _pointForth;
            // One sloping line through each point cuts one corner. In that example with Rate 0.7,
            // row 39 lies 3 above the upper points, so x must be at least 3 / 0.7 = 4.3 from
            // either side: 21 to 43 are erased.
            const bool inside = d2.y <= -R * d2.x && d1.y <= R * d1.x && d3.y >= -R * d3.x && d4.y >= R * d4.x;
            Tessel::Color& c =
                _colorList[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(N)];
            // Pixels already erased do not count as a change, so erasing the same area again costs
            // no upload.
            if (!inside || c.r == 0) continue;
            c.r = 0;
            _texRender->SetPixel(x, y, c);
            changed = true;
        }
    if (changed) Upload();
}

void UIEraserTexture::SetTexturePixels(const std::vector<Tessel::Color>& colorList, std::int32_t mapWidth,
                                       std::int32_t mapHeight) {
    const bool small = mapWidth <= MapSizeThreashold && mapHeight <= MapSizeThreashold;
    const std::int32_t N = small ? _minSize : _maxSize;
    // Checked before the mask is touched, so a list of the wrong length leaves everything as it
    // was. The small mask needs 64 * 64 = 4096 colours, the large one 16384.
    if (colorList.size() != static_cast<std::size_t>(N) * static_cast<std::size_t>(N)) {
        VLogger::Error(Tessel::Format("[UIEraserTexture] SetTexturePixels needs {0} colours, got {1}",
                                      {N * N, static_cast<std::int64_t>(colorList.size())}));
        return;
    }
    LoadTextureByMapSize(mapWidth, mapHeight);
    _colorList = colorList;
    _texRender->SetPixels(_colorList);
    Upload();
}

// The colour list stays, so GetTexturePixels still returns the last pixels. Erase does nothing
// until Reset or SetTexturePixels makes a new mask.
void UIEraserTexture::DestroyTexture() {
    if (_texRender) Tessel::Object::DestroyImmediate(_texRender.Get());
    _texRender = nullptr;
}

void DescribeUIEraserTexture(Tessel::TypeRegistry& types) {
    using E = UIEraserTexture;
    Tessel::DescribeComponent<E>(types, "Vesk.VeskEngine.UI.UIEraserTexture")
        .Base<Tessel::Component>()
        .Method<&E::Reset>("Reset")
        .Method<&E::Erase>("Erase")
        .Method<&E::GetTexturePixels>("GetTexturePixels")
        .Method<&E::SetTexturePixels>("SetTexturePixels")
        .Method<&E::DestroyTexture>("DestroyTexture")
        .Property<&E::UseSmallSize>("UseSmallSize")
        .Field<&E::Rate>("Rate")
        .Field<&E::MapSizeThreashold>("MapSizeThreashold");
}

}  // namespace Vesk::VeskEngine::UI
