#pragma once

#include "engine/foundation/Maths.h"
#include "world/load/LoadGoItem.h"
#include "world/map/MinimapJson.h"

namespace Vesk::VeskEngine::Game {

/// Loads one minimap camera data file (MinimapJson) for scripts. Nothing is copied: the success
/// callback receives null once the file has been read; a resource that is not such a file is
/// logged, its values stay 0 and the callback does not come. Main thread only.
class CameraDataItem : public LoadGoItem {
public:
    using LoadGoItem::LoadGoItem;

    float Fov() const { return _camera.fov; }
    const Tessel::Matrix4x4& WorldToCamera() const { return _camera.worldToCamera; }
    const Tessel::Matrix4x4& CameraToWorld() const { return _camera.cameraToWorld; }
    const Tessel::Matrix4x4& Projection() const { return _camera.projection; }
    /// (0, 0) until the file has been read.
    Tessel::Vector2 GetOnScreenPos(Tessel::Vector3 scenePos, std::int32_t screenW, std::int32_t screenH) const;

protected:
    void _OK() override;

private:
    bool _read = false;
    MinimapJson _camera = MinimapJson::Zero();
};

void DescribeCameraDataItem(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
