// A map's minimap camera data from outside: the reader takes one length-prefixed JSON string of
// three matrices and a field of view, or raises; whatever it reads is used for both projections,
// however odd the numbers.
#include <cstdint>
#include <exception>

#include "engine/foundation/Maths.h"
#include "world/map/MapUtil.h"
#include "world/map/MinimapJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Vesk::VeskEngine::Game::MapUtil;
    try {
        const auto camera = Vesk::VeskEngine::Game::ReadMinimapFile({data, size});
        for (Tessel::Vector3 p : {Tessel::Vector3(), Tessel::Vector3(1e30f, -1e30f, 0), Tessel::Vector3(5, 0, 5)})
            (void)MapUtil::OnScreenPos(camera.worldToCamera, camera.projection, p, 512, 256);
        Tessel::Vector3 ground;
        (void)MapUtil::RayFromMatrix4x4(camera.cameraToWorld, camera.fov, 3, 7, 512, 256, ground);
        (void)MapUtil::RayFromMatrix4x4(camera.cameraToWorld, camera.fov, 0, 0, 0, 0, ground);
        (void)MapUtil::EulerAnglesFromMatrix(camera.worldToCamera);
    } catch (const std::exception&) {
    }
    return 0;
}
