#pragma once

#include <vector>

#include "pack/BundleWriter.h"

namespace VeskPack {

/// Bakes every navigation source of a bundle's files, `Town.navmesh.json`, into the navigation
/// data `Town` (kind "NavMeshData", entry `Town.navmesh`) that the player adds as it is:
///
///     {"model": "TownGround.gltf",                      a model of the bundle, beside this file
///      "areas": ["Walkable", "Not Walkable", "Jump", "Safe"],   area names by index
///      "nodeAreas": {"SafeZone": "Safe", "Cliffs": "Not Walkable"},   by node name, inherited
///      "settings": {"agentRadius": 0.5, "cellSize": 0.25, "tileSize": 64}}
///
/// Settings left out keep the baker's defaults; so do the areas. The model itself is packed as
/// any other. Raises SourceError naming the source for anything it cannot bake.
std::vector<SourceFile> BakeNavMeshes(std::vector<SourceFile> files);

}  // namespace VeskPack
