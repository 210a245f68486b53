#pragma once

namespace Tessel {

/// Lets SceneManager load the scenes of loaded bundles by name ("Town") or path ("maps/Town.scene");
/// the first loaded bundle that has the scene wins. Called when a bundle with scenes is opened.
void EnsureSceneSource();

}  // namespace Tessel
