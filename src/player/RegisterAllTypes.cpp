#include "player/RegisterAllTypes.h"

#include "engine/scene/RegisterSceneTypes.h"

namespace Vesk {

void RegisterAllTypes(Tessel::TypeRegistry& types) {
    // In layer order: a folder's classes may name the classes of the folders before it.
    Tessel::RegisterSceneTypes(types);
}

}  // namespace Vesk
