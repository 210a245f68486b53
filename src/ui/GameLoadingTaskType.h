#pragma once

#include <cstdint>
#include <string_view>

namespace Vesk::VeskEngine::UI {

/// The tasks whose progress the loading screen shows.
enum class GameLoadingTaskType : std::int32_t {
    None = 0,
    GameUpdate = 1,
    ResVarFile = 2,
    ResDepFile = 3,
    ShaderList = 4,
    GameCritRes = 5,
    GameInit = 6,
    Login = 7,
    ConnectToServer = 8,
    ResPreloadForCreateRole = 9,
    GameScene = 10,
    GameScenePreload = 11,
    ChangeRoles = 12,
    DLCUpdate = 13,
};

/// The string-keyed event by which any step reports loading progress: a task and the fraction of
/// it done, 0 to 1.
struct GameLoadingEvent {
    static constexpr std::string_view TaskProgUpdated = "GameLoadingEvent.TaskProgUpdated";
};

}  // namespace Vesk::VeskEngine::UI
