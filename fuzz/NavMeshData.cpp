// Navigation data from outside: it must read whole or raise, and once read, serve queries.
#include <cstdint>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshData.h"

using namespace Tessel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared outside the try block so that data which was read is still destroyed when a later
    // query raises; it stays null when the reading itself raised.
    NavMeshData* mesh = nullptr;
    try {
        mesh = NavMeshData::FromBytes(ByteSpan(data, size));
        NavMeshDataInstance placed = NavMesh::AddNavMeshData(mesh);
        NavMeshHit hit;
        NavMesh::SamplePosition(mesh->sourceBoundsCenter(), hit, 5, NavMesh::AllAreas);
        NavMeshPath path;
        NavMesh::CalculatePath(mesh->sourceBoundsCenter(), mesh->sourceBoundsCenter() + Vector3(3, 0, 3),
                               NavMesh::AllAreas, path);
        // The placed instance is taken out before the data it came from is destroyed below.
        placed.Remove();
    } catch (const std::exception&) {
    }
    if (mesh) Object::DestroyImmediate(mesh);
    return 0;
}
