#pragma once

namespace Tessel {

/// Lets bundles hold clips (kind "AnimationClip") and controllers (kind "AnimatorController"): a
/// controller's states name their clips as assets of its bundle, by name or by last name segment.
/// At start, once.
void RegisterAnimationAssetKinds();

}  // namespace Tessel
