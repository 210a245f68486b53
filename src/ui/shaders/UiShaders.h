#pragma once

#include <string>

namespace Tessel {
class Shader;
}

namespace Vesk::VeskEngine::UI {

/// The interface's own shaders, known to the engine by name once asked for. Each builds on the
/// interface's shared vertex stage and multiplies in the graphic's colour and `_Color`:
/// - "Q5/UI/TransparentAlphaPattern": keys out the camera's background: a pixel within
///   `_BGDiff` of `_BGColor` in each of red, green and blue becomes transparent, every other
///   one opaque (for render textures that keep no alpha).
/// - "Q5/UI/UIImageETC": the picture shows only where the alpha of `_ETCTex` lets it.
/// - "Q5/UI/EraserMask": a fog over a map, kept where the red channel of the mask `_RendTex`
///   is 1 and erased (transparent) where it is 0.
/// - "Q5/UI/GridTiles": the tile sheet `_TileTex` sampled at the vertices' coordinates (the
///   graphic's main texture is the plain white one).
/// Found through the shader manager, so that the game's shader list comes first; these stand in
/// for what it lacks. Main thread only.
Tessel::Shader* FindUiShader(const std::string& name);

inline constexpr const char* TransparentAlphaPatternShader = "Q5/UI/TransparentAlphaPattern";
inline constexpr const char* HeadMaskShader = "Q5/UI/UIImageETC";
inline constexpr const char* EraserMaskShader = "Q5/UI/EraserMask";
inline constexpr const char* GridTilesShader = "Q5/UI/GridTiles";

}  // namespace Vesk::VeskEngine::UI
