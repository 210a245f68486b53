/*
 * Binds the map classes to the type registry under the names that scripts look up.
 * RegisterMapTypes is the entry point and hands one registry to each describing function in turn.
 * C++ members are bound by pointer, and since a function pointer carries no default arguments, the
 * shorter call forms are added as small lambdas under the same name. Those lambdas leave the
 * missing arguments to the C++ declaration, so a default changed there reaches scripts without a
 * change here.
 */
#include "world/map/RegisterMapTypes.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/map/CameraDataItem.h"
#include "world/map/LightMapRenderInfo.h"
#include "world/map/MapItem.h"
#include "world/map/MapUtil.h"

namespace Vesk::VeskEngine::Game {

// Describes two classes, MapData and MapItem. The names in quotes are independent of the C++
// identifiers: renaming a member in C++ leaves scripts working as long as its string stays the
// same, while changing a string breaks lookups by the old name.
void DescribeMapItem(Tessel::TypeRegistry& types) {
    types.Class<MapData>("Vesk.VeskEngine.Game.MapData")
        .Constructor<>()
        .Field<&MapData::CachePath>("CachePath")
        .Field<&MapData::MapPath>("MapPath")
        .Field<&MapData::NavMeshPath>("NavMeshPath")
        .Field<&MapData::NavMeshLinkPath>("NavMeshLinkPath")
        .Field<&MapData::MinimapPath>("MinimapPath")
        .Field<&MapData::Center>("Center")
        .Field<&MapData::Width>("Width")
        .Field<&MapData::Height>("Height")
        .Field<&MapData::CallBack>("CallBack")
        .Field<&MapData::AfterLoadActive>("AfterLoadActive")
        .Field<&MapData::EffectNavMesh>("EffectNavMesh")
        .Method<&MapData::AddCallBack>("AddCallBack")
        .Method<&MapData::Reset>("Reset");
    // Dispose is bound in three forms: without arguments, with disposeMap alone, and with its full
    // parameter list. Taking its address works only while the class has a single function of that
    // name; a C++ overload would make the pointer ambiguous and stop the build, here and for the
    // other members bound by bare pointer. A lambda given to Method takes the object as its first
    // parameter.
    types.Class<MapItem>("Vesk.VeskEngine.Game.MapItem")
        .Constructor<>()
        .Method<&MapItem::StartLoad>("StartLoad")
        .Method<[](MapItem& m) { m.Dispose(); }>("Dispose")
        .Method<[](MapItem& m, bool disposeMap) { m.Dispose(disposeMap); }>("Dispose")
        .Method<&MapItem::Dispose>("Dispose")
        .Method<&MapItem::AddCallBack>("AddCallBack")
        .Property<&MapItem::Done>("Done")
        .Property<&MapItem::Name>("Name")
        .Property<&MapItem::Fov>("Fov")
        .Property<&MapItem::WorldToCamera>("WorldToCamera")
        .Property<&MapItem::CameraToWorld>("CameraToWorld")
        .Property<&MapItem::Projection>("Projection")
        .Method<&MapItem::GetOnScreenPos>("GetOnScreenPos")
        .Method<&MapItem::RayFromMatrix4x4>("RayFromMatrix4x4")
        .Method<&MapItem::GetLoadFromCacheFlag>("GetLoadFromCacheFlag")
        .Method<&MapItem::IsPushToCache>("IsPushToCache")
        .Method<&MapItem::DisposeCacheItem>("DisposeCacheItem")
        .Method<&MapItem::HasObstacle>("HasObstacle")
        .Method<&MapItem::AddBosObstacle>("AddBosObstacle")
        .Method<&MapItem::AddCapsuleObstacle>("AddCapsuleObstacle")
        .Method<&MapItem::UpdateObstacle>("UpdateObstacle")
        .Method<&MapItem::RemoveObstacle>("RemoveObstacle")
        .Method<&MapItem::HideObstacles>("HideObstacles")
        .Method<&MapItem::SetObstacleState>("SetObstacleState")
        .Function<&MapItem::SetSceneItemCacheMode>("SetSceneItemCacheMode")
        .Function<&MapItem::PreloadSceneItem>("PreloadSceneItem");
}

// The shorter forms here must follow the trailing defaults in MapUtil.h. If a function gains
// another defaulted parameter, the bare pointer takes the longer list, and the previous full
// length needs a lambda of its own to stay callable.
void DescribeMapUtil(Tessel::TypeRegistry& types) {
    using M = MapUtil;
    using Tessel::Matrix4x4;
    using Tessel::Vector3;
    // MapUtil has only static members, so no constructor is bound and scripts share one copy of
    // each setting with the C++ code. DistortionBloomClass is public but not bound, which leaves
    // it to C++ to set. Some short forms rest on defaults that matter: SetGoActiveState with a
    // path alone hides the object, as state defaults to false, and SetSceneActiveState_withoutAni
    // with two arguments also sets the root objects.
    types.Class<MapUtil>("Vesk.VeskEngine.Game.MapUtil")
        .StaticField<&M::UGameStartScene_Name>("UGameStartScene_Name")
        .StaticField<&M::ShowEffect_Path>("ShowEffect_Path")
        .StaticField<&M::ShowEffect_Path0>("ShowEffect_Path0")
        .StaticField<&M::ShowAnimation>("ShowAnimation")
        .StaticField<&M::ClickAnimation>("ClickAnimation")
        .StaticField<&M::IdleName>("IdleName")
        .Function<[](const Matrix4x4& w, const Matrix4x4& p, Vector3 pos) { return M::OnScreenPos(w, p, pos); }>(
            "OnScreenPos")
        .Function<[](const Matrix4x4& w, const Matrix4x4& p, Vector3 pos, std::int32_t width) {
            // The height stays at its default, so a width of 1024 gives pixels of a 1024 by 512
            // image. The form without a width measures on 512 by 512, and a square image of
            // another size needs both arguments.
            return M::OnScreenPos(w, p, pos, width);
        }>("OnScreenPos")
        .Function<&M::OnScreenPos>("OnScreenPos")
        .Function<&M::RayFromMatrix4x4>("RayFromMatrix4x4")
        .Function<&M::QuaternionFromMatrix>("QuaternionFromMatrix")
        .Function<&M::EulerAnglesFromMatrix>("EulerAnglesFromMatrix")
        .Function<&M::ClearData>("ClearData")
        .Function<&M::InitScenePurely>("InitScenePurely")
        .Function<&M::InitSceneRootGos>("InitSceneRootGos")
        .Function<&M::InitScene>("InitScene")
        .Function<&M::ClearSceneGosData>("ClearSceneGosData")
        .Function<&M::SetRootGosState>("SetRootGosState")
        .Function<[](const std::string& n, bool state) { return M::SetSceneActiveState_withoutAni(n, state); }>(
            "SetSceneActiveState_withoutAni")
        .Function<&M::SetSceneActiveState_withoutAni>("SetSceneActiveState_withoutAni")
        .Function<&M::SetSceneActiveState>("SetSceneActiveState")
        .Function<&M::SetAnimState>("SetAnimState")
        .Function<&M::SetTrailState>("SetTrailState")
        .Function<&M::ClickAnim>("ClickAnim")
        .Function<[](const std::string& path) { return M::GetGoByPath(path); }>("GetGoByPath")
        .Function<&M::GetGoByPath>("GetGoByPath")
        .Function<[](const std::string& path) { return M::SetGoActiveState(path); }>("SetGoActiveState")
        .Function<&M::SetGoActiveState>("SetGoActiveState")
        .Function<&M::GetGoActiveState>("GetGoActiveState")
        .Function<&M::SetUGameStartActive>("SetUGameStartActive")
        .Function<&M::GetGoHasCom>("GetGoHasCom")
        .Function<&M::GetAnimatorClipLen>("GetAnimatorClipLen")
        .Function<&M::GetGoAnimLen>("GetGoAnimLen")
        .Function<&M::ResetCamera>("ResetCamera")
        .Function<&M::SetWalls>("SetWalls")
        // Each argument after the state may be left out, from the last.
        .Function<[](bool s) { M::SetCameraState(s); }>("SetCameraState")
        .Function<[](bool s, float f) { M::SetCameraState(s, f); }>("SetCameraState")
        .Function<[](bool s, float f, float t) { M::SetCameraState(s, f, t); }>("SetCameraState")
        .Function<[](bool s, float f, float t, float k) { M::SetCameraState(s, f, t, k); }>("SetCameraState")
        .Function<[](bool s, float f, float t, float k, float r) { M::SetCameraState(s, f, t, k, r); }>(
            "SetCameraState")
        .Function<[](bool s, float f, float t, float k, float r, float i) { M::SetCameraState(s, f, t, k, r, i); }>(
            "SetCameraState")
        .Function<[](bool s, float f, float t, float k, float r, float i, bool h) {
            // The longest of the seven short forms; only antiFlicker is left at false. Arguments
            // can be dropped from the end alone, so a script that wants to change the radius must
            // also pass the factor, threshold and soft knee before it. For example, (true, 0.5)
            // runs with threshold 2, knee 0, radius 7 and intensity 1.
            M::SetCameraState(s, f, t, k, r, i, h);
        }>("SetCameraState")
        .Function<&M::SetCameraState>("SetCameraState")
        .Function<&M::GetCameraState>("GetCameraState");
}

// A describing function added for another map class has to be called here as well, or this entry
// point leaves that class out of the registry.
void RegisterMapTypes(Tessel::TypeRegistry& types) {
    DescribeMapItem(types);
    DescribeCameraDataItem(types);
    DescribeLightMapRenderInfo(types);
    DescribeMapUtil(types);
}

}  // namespace Vesk::VeskEngine::Game
