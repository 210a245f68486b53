#pragma once

#include <cstdint>
#include <string>

namespace Tessel {
class TypeRegistry;
}

namespace MMO::SC {

/// The view-kind codes and the animator-parameter and mount-point names that the views read at the
/// moment they use them, so a script may change any name before the next assembly or request.
class SCDefine {
public:
    static constexpr std::uint8_t SCVType = 0;     // plain view
    static constexpr std::uint8_t ZealotType = 1;  // dressed avatar
    static constexpr std::uint8_t LarvaType = 2;   // single model
    static constexpr std::uint8_t SCVNum = 3;      // number of kinds

    /// Integer animator parameter whose value (a state id, -1 for none) requests a state.
    static inline std::string TriggerStr = "trigger";
    /// Float animator parameter that blends idle (0) and run (1).
    static inline std::string SpeedStr = "speed";
    static inline std::string RideStr = "riding";
    /// Mount points of the three weapons in a body model.
    static inline std::string oneWeapon = "Bip001 Prop1";
    static inline std::string twoWeapon = "Bip001 Prop2";
    static inline std::string threeWeapon = "Bip001 Prop3";
    static inline std::string ride = "ride";
    /// Mount point of the wing in a body model.
    static inline std::string back = "back";
    /// The rider's seat in a mount model.
    static inline std::string rideBack = "back_";
    static inline std::int32_t AnimFPS = 3;
};

void DescribeSCDefine(Tessel::TypeRegistry& types);

}  // namespace MMO::SC
