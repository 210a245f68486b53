#pragma once

namespace Tessel {

/// Makes bundles read fonts (TrueType files) and sprite atlases, JSON like
///
///     {"texture": {"asset": "ui/common"},
///      "sprites": [{"name": "close", "rect": [0, 0, 32, 32], "pivot": [0.5, 0.5]}, ...]}
///
/// with rectangles in the texture's pixels from its lower left; an atlas becomes a sprite asset
/// whose sprites keep the list's order and names (the pivot defaults to the middle). Once per
/// process; the canvas registration calls it.
void RegisterCanvasAssetKinds();

}  // namespace Tessel
