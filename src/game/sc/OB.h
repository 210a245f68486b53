#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/Delegate.h"

namespace Tessel {
class TypeRegistry;
}

namespace MMO::SC {

/// The load order of one view: what it should wear, as string-registry ids (0 leaves a slot empty),
/// size overrides (0 takes the measured size) and the callback called once when the view has been
/// assembled or has failed. Pooled by SCVMgr; a view gives the order back inside ReadyToWork, after
/// which its numbers stay as they are until the order is handed out again.
class OB : public std::enable_shared_from_this<OB> {
public:
    using Callback = Tessel::Delegate<void()>;

    /// Clears the callback and the 17 numbers.
    std::shared_ptr<OB> SetInfo();

    float height = 0;
    float radius = 0;
    std::int32_t modelPath = 0, matPath = 0, animPath = 0;
    std::int32_t oneWeaponPath = 0, oneWeaponMatPath = 0;
    std::int32_t twoWeaponPath = 0, twoWeaponMatPath = 0;
    std::int32_t threeWeaponPath = 0, threeWeaponMatPath = 0;
    std::int32_t wingPath = 0, wingMatPath = 0, wingAnimPath = 0;
    std::int32_t ridePath = 0, rideMatPath = 0, rideAnimPath = 0;
    Callback callback;
};

void DescribeOB(Tessel::TypeRegistry& types);

}  // namespace MMO::SC
