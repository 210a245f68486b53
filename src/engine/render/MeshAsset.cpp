/*
 * Builds Mesh objects from packed bytes, directly or through the bundle loader. Both ways decode
 * with MeshFormat, which checks the data, and then fill the mesh in MakeMesh.
 */
#include "engine/render/MeshAsset.h"

#include <memory>

#include "engine/assets/Bundle.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFormat.h"

namespace Tessel {

namespace {

// Takes the arrays by value so that it can move out of them: ReadPackedMesh hands over a
// temporary, while the bundle path passes a copy and leaves its shared decoded arrays whole.
Mesh* MakeMesh(MeshArrays arrays) {
    auto* mesh = Object::New<Mesh>();
    mesh->vertices = std::move(arrays.vertices);
    mesh->normals = std::move(arrays.normals);
    mesh->uv = std::move(arrays.uv);
    mesh->colors = std::move(arrays.colors);
    mesh->boneWeights = std::move(arrays.boneWeights);
    mesh->boneIndices.reserve(arrays.boneIndices.size());
    // Bone indices become floats here, which hold every 16-bit integer exactly.
    for (const auto& i : arrays.boneIndices) mesh->boneIndices.emplace_back(i[0], i[1], i[2], i[3]);
    mesh->triangles.assign(arrays.triangles.begin(), arrays.triangles.end());
    mesh->bindposes = std::move(arrays.bindposes);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

Mesh* ReadPackedMesh(ByteSpan bytes) {
    return MakeMesh(MeshFormat::Decode(bytes));
}

void RegisterMeshAssetKind() {
    // The first function yields plain arrays and creates no engine object; the second makes and
    // names the Mesh.
    Bundle::RegisterKind("Mesh", {[](Bytes bytes) -> AssetKind::Decoded {
                                      return std::make_shared<MeshArrays>(MeshFormat::Decode(bytes));
                                  },
                                  [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                                      Mesh* mesh = MakeMesh(*std::static_pointer_cast<MeshArrays>(decoded));
                                      mesh->set_name(context.assetName());
                                      return mesh;
                                  },
                                  256u << 20});
}

}  // namespace Tessel
