/*
 * Passes one type registry to the core describers in turn, with UMain's base class before UMain
 * itself.
 */
#include "core/RegisterCoreTypes.h"

#include "base/UMainData.h"
#include "core/AppBase.h"
#include "core/UMain.h"
#include "core/modules/LuaModule.h"

namespace MMO {

void RegisterCoreTypes(Tessel::TypeRegistry& types) {
    Vesk::VeskEngine::Base::DescribeAppBase(types);
    DescribeUMain(types);
    DescribeLuaModule(types);
}

}  // namespace MMO
