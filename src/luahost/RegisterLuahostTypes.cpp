#include "luahost/RegisterLuahostTypes.h"

namespace Vesk::VeskEngine::Utils {

void DescribeFPS(Tessel::TypeRegistry& types);
void DescribeGoPro(Tessel::TypeRegistry& types);

void RegisterLuahostTypes(Tessel::TypeRegistry& types) {
    DescribeFPS(types);
    DescribeGoPro(types);
}

}  // namespace Vesk::VeskEngine::Utils
