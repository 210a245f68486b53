/*
 * Publishes the loader's classes by handing one registry to their describe functions, the loader's
 * own last.
 */
#include "world/duck/RegisterDuckTypes.h"

#include "world/duck/DuckDefine.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/duck/DuckResult.h"

namespace Vesk::VeskEngine::Game {

void RegisterDuckTypes(Tessel::TypeRegistry& types) {
    DescribeDuckDefine(types);
    DescribeDuckResult(types);
    DescribeDuckLoadMgr(types);
}

}  // namespace Vesk::VeskEngine::Game
