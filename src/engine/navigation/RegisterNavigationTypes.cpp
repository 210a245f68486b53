#include "engine/navigation/RegisterNavigationTypes.h"

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshLink.h"
#include "engine/navigation/NavMeshObstacle.h"

namespace Tessel {

void RegisterNavigationTypes(TypeRegistry& types) {
    DescribeNavMeshData(types);
    DescribeNavMesh(types);
    DescribeNavMeshObstacle(types);
    DescribeNavMeshLink(types);
}

}  // namespace Tessel
