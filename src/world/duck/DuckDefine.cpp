/*
 * Registers the pooled loader's constants and static fields with the type registry under the same
 * names as in C++, so that scripts can read the limits and tune the settings.
 */
#include "world/duck/DuckDefine.h"

#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Game {

void DescribeDuckDefine(Tessel::TypeRegistry& types) {
    using D = DuckDefine;
    // `cacheCount` and `loadCount` are registered beside the settings, yet the loader raises and
    // lowers them itself. A script that writes them shifts the parking limit and the gate on new
    // loads, as both compare against these running counts.
    types.Class<D>("Vesk.VeskEngine.Game.DuckDefine")
        .Constant<&D::ResType_Normal>("ResType_Normal")
        .Constant<&D::ResType_UI>("ResType_UI")
        .Constant<&D::ResType_NoCache>("ResType_NoCache")
        .Constant<&D::matCache>("matCache")
        .Constant<&D::emptyCount>("emptyCount")
        .Constant<&D::loopCount>("loopCount")
        .Constant<&D::loadNum>("loadNum")
        .StaticField<&D::BodyName>("BodyName")
        .StaticField<&D::Flash>("Flash")
        .StaticField<&D::FlashShaderName>("FlashShaderName")
        .StaticField<&D::FlashName>("FlashName")
        .StaticField<&D::cacheCount>("cacheCount")
        .StaticField<&D::cacheMaxLimit>("cacheMaxLimit")
        .StaticField<&D::loadCount>("loadCount")
        .StaticField<&D::loadDis>("loadDis")
        .StaticField<&D::unLoadTime>("unLoadTime")
        .StaticField<&D::effectLayer>("effectLayer")
        .StaticField<&D::minLoad>("minLoad")
        .StaticField<&D::Rc_Len>("Rc_Len")
        .StaticField<&D::Rc_NumArr>("Rc_NumArr")
        .StaticField<&D::Rc_CountArr>("Rc_CountArr");
}

}  // namespace Vesk::VeskEngine::Game
