/*
 * Fills the registry by calling three describe functions, declared here so that no header has to
 * offer them.
 */
#include "engine/device/RegisterDeviceTypes.h"

namespace Tessel {

void DescribeInput(TypeRegistry& types);
void DescribeScreen(TypeRegistry& types);
void DescribeDeviceInfo(TypeRegistry& types);

void RegisterDeviceTypes(TypeRegistry& types) {
    DescribeInput(types);
    DescribeScreen(types);
    DescribeDeviceInfo(types);
}

}  // namespace Tessel
