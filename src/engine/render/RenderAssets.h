#pragma once

namespace Tessel {

/// Makes bundles read textures (PNG and JPEG, decoded on the asset worker) and materials, JSON like
///
///     {"shader": "UI/Default", "renderQueue": 3000, "keywords": ["GRAY"],
///      "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [1, 0, 0, 1]},
///      "vectors": {"_Offset": [0, 1, 0, 0]}, "textures": {"_MainTex": {"asset": "ui/Icon"}}}
///
/// where only the shader is required and textures are references to assets. A shader nobody has
/// added is a data error. Shaders are GLSL ES sources (see Shader), added under their asset's name
/// when they load, so that materials loaded after them find them; a line "//-- queue 3000" gives
/// the render queue (2000 without one). Once per process; the render registration calls it.
void RegisterRenderAssetKinds();

}  // namespace Tessel
