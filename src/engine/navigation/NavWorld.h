#pragma once

namespace Tessel {
class NavMeshObstacle;
}

namespace Tessel::Detail {

/// Obstacles make themselves known to the navigation system, which carves them at its next query.
void WatchObstacle(NavMeshObstacle* obstacle);
void ForgetObstacle(NavMeshObstacle* obstacle);

}  // namespace Tessel::Detail
