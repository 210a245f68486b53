#pragma once

#include "engine/foundation/Bytes.h"

namespace Tessel {

class Mesh;

/// A mesh from the packed bytes of MeshFormat, with its bounds; raises DataError for bad bytes.
Mesh* ReadPackedMesh(ByteSpan bytes);
/// Lets bundles hold meshes (kind "Mesh"); at start, once.
void RegisterMeshAssetKind();

}  // namespace Tessel
