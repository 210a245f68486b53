#pragma once

#include <optional>
#include <string>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Maths.h"

namespace Tessel {
class Camera;
}

namespace Vesk::VeskEngine::Game {

/// The minimap camera data of a map: the fixed camera that rendered the minimap image, so that a
/// world point can be turned into a pixel of that image and back. Stored beside the map as a text
/// asset holding one string (a 7-bit encoded byte count, then UTF-8) of JSON:
///
///     {"worldToCamera": M, "cameraToWorld": M, "projection": M, "fov": 60}
///
/// where each M is an object of the sixteen numbers "e00" to "e33", "eRC" being row R, column C.
/// The runtime only reads these files; the writers are for tools and tests.
struct MinimapJson {
    Tessel::Matrix4x4 worldToCamera, cameraToWorld, projection;
    float fov = 0;  // vertical, in degrees

    /// The camera's matrices and field of view as JSON text; none for no camera.
    static std::optional<std::string> ToJson(const Tessel::Camera* cam);
    /// Raises DataError for text that is not such an object.
    static MinimapJson FromJson(const std::string& jsonStr);
    std::string ToJsonText() const;
};

/// Reads a whole minimap camera data file; raises DataError for bytes that do not hold one string
/// of that JSON. Nothing is allocated for a length before it is checked against the bytes left.
MinimapJson ReadMinimapFile(Tessel::ByteSpan bytes);
Tessel::Bytes WriteMinimapFile(const MinimapJson& data);

}  // namespace Vesk::VeskEngine::Game
