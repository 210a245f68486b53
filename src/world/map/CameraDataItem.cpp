/*
 * Turns a loaded text asset into minimap camera values and uses them to place scene points on the
 * screen. The base class does the loading and reaches _OK, which parses the bytes and sets _read
 * as its last step. GetOnScreenPos depends on that flag, so it gives real positions only after a
 * successful read.
 */
#include "world/map/CameraDataItem.h"

#include <exception>

#include "base/VLogger.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "world/map/MapUtil.h"
#include "world/map/MinimapJson.h"

namespace Vesk::VeskEngine::Game {

void CameraDataItem::_OK() {
    _go = nullptr;
    try {
        // GetRes may return null; the cast then gives null as well, so a missing object and one of
        // another type end in the same logged error.
        const auto* text = dynamic_cast<const Tessel::TextAsset*>(GetRes());
        if (!text) throw Tessel::DataError("it is not a text asset");
        // Parsing into a local first means that a throw leaves the fields as they were, never half
        // filled.
        const MinimapJson data = ReadMinimapFile(text->bytes());
        _fov = data.fov;
        _worldToCamera = data.worldToCamera;
        _cameraToWorld = data.cameraToWorld;
        _projection = data.projection;
        _read = true;
    } catch (const std::exception& e) {
        Base::VLogger::Error(Tessel::Format("minimap data {0} cannot be read: {1}", {_path, e.what()}));
        // Leaves before _success; _fail is not called here either, so the log entry is the only
        // sign of an unreadable file.
        return;
    }
    if (_success) _success(nullptr);
}

Tessel::Vector2 CameraDataItem::GetOnScreenPos(Tessel::Vector3 scenePos, std::int32_t screenW,
                                               std::int32_t screenH) const {
    // Until the read the matrices are all zero and describe no camera, so they are not passed on.
    if (!_read) return {};
    return MapUtil::OnScreenPos(_worldToCamera, _projection, scenePos, screenW, screenH);
}

void DescribeCameraDataItem(Tessel::TypeRegistry& types) {
    using S = LoadGoItem::Success;
    using A = LoadGoItem::Action;
    types.Class<CameraDataItem>("Vesk.VeskEngine.Game.CameraDataItem")
        .Base<LoadGoItem>()
        .Constructor<std::string, S, A, A>()
        .Property<&CameraDataItem::Fov>("Fov")
        .Property<&CameraDataItem::WorldToCamera>("WorldToCamera")
        .Property<&CameraDataItem::CameraToWorld>("CameraToWorld")
        .Property<&CameraDataItem::Projection>("Projection")
        .Method<&CameraDataItem::GetOnScreenPos>("GetOnScreenPos");
}

}  // namespace Vesk::VeskEngine::Game
