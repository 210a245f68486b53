#include "base/TimeHelper.h"

#include "engine/scene/Clock.h"

namespace Vesk::VeskEngine::Base {

void TimeHelper::Update() {
    const auto& clock = Tessel::Clock::Instance();
    _curTime = clock.time();
    _curRealtime = clock.realtimeSinceStartup();
    _curDeltaTime = clock.deltaTime();
}

}  // namespace Vesk::VeskEngine::Base
