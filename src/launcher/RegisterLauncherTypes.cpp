#include "launcher/RegisterLauncherTypes.h"

#include "launcher/AssetList.h"
#include "launcher/Driver.h"
#include "launcher/DriverConfig.h"
#include "launcher/DriverLoadView.h"
#include "launcher/UrlList.h"

namespace Vesk::Plugins {

void RegisterLauncherTypes(Tessel::TypeRegistry& types) {
    Common::DescribeUrlList(types);
    Common::DescribeDriverConfig(types);
    Components::DescribeAssetList(types);
    DescribeDriverLoadView(types);
    DescribeDriver(types);
}

}  // namespace Vesk::Plugins
