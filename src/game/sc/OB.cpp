/*
 * Resets a pooled load order to an empty one and describes its fields to the type registry, so
 * that scripts can fill in the numbers and the callback before a view takes the order.
 */
#include "game/sc/OB.h"

#include "engine/reflect/ClassBuilder.h"

namespace MMO::SC {

std::shared_ptr<OB> OB::SetInfo() {
    // Without this, a reused order could call back its previous user.
    callback = nullptr;
    height = radius = 0;
    modelPath = matPath = animPath = 0;
    oneWeaponPath = oneWeaponMatPath = 0;
    twoWeaponPath = twoWeaponMatPath = 0;
    threeWeaponPath = threeWeaponMatPath = 0;
    wingPath = wingMatPath = wingAnimPath = 0;
    ridePath = rideMatPath = rideAnimPath = 0;
    // Returning the order lets the caller reset and use it in one expression; it must already be
    // owned by a shared_ptr, or shared_from_this throws.
    return shared_from_this();
}

void DescribeOB(Tessel::TypeRegistry& types) {
    types.Class<OB>("MMO.SC.OB")
        .Method<&OB::SetInfo>("SetInfo")
        .Field<&OB::height>("height")
        .Field<&OB::radius>("radius")
        .Field<&OB::modelPath>("modelPath")
        .Field<&OB::matPath>("matPath")
        .Field<&OB::animPath>("animPath")
        .Field<&OB::oneWeaponPath>("oneWeaponPath")
        .Field<&OB::oneWeaponMatPath>("oneWeaponMatPath")
        .Field<&OB::twoWeaponPath>("twoWeaponPath")
        .Field<&OB::twoWeaponMatPath>("twoWeaponMatPath")
        .Field<&OB::threeWeaponPath>("threeWeaponPath")
        .Field<&OB::threeWeaponMatPath>("threeWeaponMatPath")
        .Field<&OB::wingPath>("wingPath")
        .Field<&OB::wingMatPath>("wingMatPath")
        .Field<&OB::wingAnimPath>("wingAnimPath")
        .Field<&OB::ridePath>("ridePath")
        .Field<&OB::rideMatPath>("rideMatPath")
        .Field<&OB::rideAnimPath>("rideAnimPath")
        .Field<&OB::callback>("callback");
}

}  // namespace MMO::SC
