#include "platform/RegisterPlatformTypes.h"

#include "platform/ApmSystem.h"
#include "platform/BVHelper.h"
#include "platform/BaseNativeProxy.h"
#include "platform/CommonBG.h"
#include "platform/FileUtils.h"
#include "platform/PathUtils.h"
#include "platform/ScreenResizeHelper.h"

namespace Vesk::Plugins {

void RegisterPlatformTypes(Tessel::TypeRegistry& types) {
    Utils::DescribePathUtils(types);
    Utils::DescribeFileUtils(types);
    Common::DescribeBVHelper(types);
    Utils::DescribeApmSystem(types);
    Utils::DescribeBaseNativeProxy(types);
    Utils::DescribeScreenResizeHelper(types);
    UI::DescribeCommonBG(types);
}

}  // namespace Vesk::Plugins
