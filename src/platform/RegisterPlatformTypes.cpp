#include "platform/RegisterPlatformTypes.h"

namespace Vesk::Plugins::Utils {

void DescribeScreenResizeHelper(Tessel::TypeRegistry& types);

void RegisterPlatformTypes(Tessel::TypeRegistry& types) {
    DescribeScreenResizeHelper(types);
}

}  // namespace Vesk::Plugins::Utils
