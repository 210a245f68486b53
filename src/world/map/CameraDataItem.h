#pragma once

#include "engine/foundation/Maths.h"
#include "world/load/LoadGoItem.h"

namespace Vesk::VeskEngine::Game {

/// Loads one minimap camera data file (MinimapJson) for scripts. Nothing is copied: the success
/// callback receives null once the file has been read; a resource that is not such a file is
/// logged, its values stay 0 and the callback does not come. Main thread only.
class CameraDataItem : public LoadGoItem {
public:
    using LoadGoItem::LoadGoItem;

    float Fov() const { return _fov; }
    const Tessel::Matrix4x4& WorldToCamera() const { return _worldToCamera; }
    const Tessel::Matrix4x4& CameraToWorld() const { return _cameraToWorld; }
    const Tessel::Matrix4x4& Projection() const { return _projection; }
    /// (0, 0) until the file has been read.
    Tessel::Vector2 GetOnScreenPos(Tessel::Vector3 scenePos, std::int32_t screenW, std::int32_t screenH) const;

protected:
    void _OK() override;

private:
    static Tessel::Matrix4x4 Zero() {
        Tessel::Matrix4x4 zero;
        zero.m = glm::mat4(0.0f);
        return zero;
    }

    bool _read = false;
    float _fov = 0;
    Tessel::Matrix4x4 _worldToCamera = Zero(), _cameraToWorld = Zero(), _projection = Zero();
};

void DescribeCameraDataItem(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
