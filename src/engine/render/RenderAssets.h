#pragma once

namespace Tessel {

/// Makes bundles read textures (PNG and JPEG, decoded on the asset worker) and materials, JSON like
///
///     {"shader": "UI/Default", "renderQueue": 3000, "keywords": ["GRAY"],
///      "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [1, 0, 0, 1]},
///      "vectors": {"_Offset": [0, 1, 0, 0]}, "textures": {"_MainTex": {"asset": "ui/Icon"}}}
///
/// where only the shader is required and textures are references to assets. A shader nobody has
/// added is a data error. Once per process; the render registration calls it.
void RegisterRenderAssetKinds();

}  // namespace Tessel
