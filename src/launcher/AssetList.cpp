/*
 * Registers AssetList with the type registry under its full dotted name, as a Component whose
 * `list` is the one described field.
 */
#include "launcher/AssetList.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::Plugins::Components {

void DescribeAssetList(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<AssetList>(types, "Vesk.Plugins.Components.AssetList")
        .Base<Tessel::Component>()
        .Field<&AssetList::list>("list");
}

}  // namespace Vesk::Plugins::Components
