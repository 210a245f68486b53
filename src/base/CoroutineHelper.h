#pragma once

#include "platform/BaseCoroutineHelper.h"

namespace Vesk::VeskEngine::Base {

/// The game layer's way to the process's one routine host, for routines that must outlive
/// whoever started them. Main thread only.
struct CoroutineHelper {
    static Plugins::Base::BaseCoroutineHelper& Instance() { return Plugins::Base::BaseCoroutineHelper::Instance(); }
};

}  // namespace Vesk::VeskEngine::Base
