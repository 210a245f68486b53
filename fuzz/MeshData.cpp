// Packed meshes from outside: they read whole or raise, and what reads can be drawn from.
#include <cstdint>

#include "engine/render/Mesh.h"
#include "engine/render/MeshAsset.h"

using namespace Tessel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Mesh* mesh = ReadPackedMesh(ByteSpan(data, size));
        (void)mesh->BuildVertices();
        (void)mesh->BuildIndices();
        Object::DestroyImmediate(mesh);
    } catch (const std::exception&) {
    }
    return 0;
}
