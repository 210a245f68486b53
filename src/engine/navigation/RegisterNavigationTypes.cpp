/*
 * Makes the navigation types known to the reflection system and teaches bundles to turn stored
 * bytes into a named navigation data object.
 */
#include "engine/navigation/RegisterNavigationTypes.h"

#include "engine/assets/Bundle.h"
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
    Bundle::RegisterKind("NavMeshData", {nullptr,
                                         [](const AssetKind::Decoded& decoded, AssetContext& context) -> Object* {
                                             // The cast is unchecked, so `decoded` must hold
                                             // `Bytes`. `FromBytes` raises DataError for bytes
                                             // that are not navigation data, and then nothing is
                                             // named or returned.
                                             NavMeshData* data =
                                                 NavMeshData::FromBytes(*std::static_pointer_cast<Bytes>(decoded));
                                             data->set_name(context.assetName());
                                             return data;
                                         },
                                         256u << 20});
}

}  // namespace Tessel
