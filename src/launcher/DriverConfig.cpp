/*
 * Registers five of DriverConfig's static fields with the type registry under their own names; the
 * two GameResolution fields are not among them, so this registration does not expose them.
 */
#include "launcher/DriverConfig.h"

#include "engine/reflect/ClassBuilder.h"

namespace Vesk::Plugins::Common {

void DescribeDriverConfig(Tessel::TypeRegistry& types) {
    types.Class<DriverConfig>("Vesk.Plugins.Common.DriverConfig")
        .StaticField<&DriverConfig::defaultFrame>("defaultFrame")
        .StaticField<&DriverConfig::lowFrame>("lowFrame")
        .StaticField<&DriverConfig::urlListContent>("urlListContent")
        .StaticField<&DriverConfig::urlList>("urlList")
        .StaticField<&DriverConfig::isCheckUpdate>("isCheckUpdate");
}

}  // namespace Vesk::Plugins::Common
