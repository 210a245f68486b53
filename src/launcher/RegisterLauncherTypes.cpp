#include "launcher/RegisterLauncherTypes.h"

#include "launcher/DriverConfig.h"
#include "launcher/UrlList.h"

namespace Vesk::Plugins {

void RegisterLauncherTypes(Tessel::TypeRegistry& types) {
    Common::DescribeUrlList(types);
    Common::DescribeDriverConfig(types);
}

}  // namespace Vesk::Plugins
