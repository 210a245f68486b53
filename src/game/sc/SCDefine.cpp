/*
 * Publishes the view-kind codes and the animator and mount names to the scripts through the type
 * registry.
 */
#include "game/sc/SCDefine.h"

#include "engine/reflect/ClassBuilder.h"

namespace MMO::SC {

void DescribeSCDefine(Tessel::TypeRegistry& types) {
    using D = SCDefine;
    // The constexpr codes go in as constants, the mutable strings and AnimFPS as static fields,
    // which is what lets a script assign them.
    types.Class<D>("MMO.SC.SCDefine")
        .Constant<&D::SCVType>("SCVType")
        .Constant<&D::ZealotType>("ZealotType")
        .Constant<&D::LarvaType>("LarvaType")
        .Constant<&D::SCVNum>("SCVNum")
        .StaticField<&D::TriggerStr>("TriggerStr")
        .StaticField<&D::SpeedStr>("SpeedStr")
        .StaticField<&D::RideStr>("RideStr")
        .StaticField<&D::oneWeapon>("oneWeapon")
        .StaticField<&D::twoWeapon>("twoWeapon")
        .StaticField<&D::threeWeapon>("threeWeapon")
        .StaticField<&D::ride>("ride")
        .StaticField<&D::back>("back")
        .StaticField<&D::rideBack>("rideBack")
        .StaticField<&D::AnimFPS>("AnimFPS");
}

}  // namespace MMO::SC
