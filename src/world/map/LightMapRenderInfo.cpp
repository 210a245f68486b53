/*
 * Saves light-map indices and scale-offsets of a hierarchy as three parallel lists and writes them
 * back onto a hierarchy of the same shape. SaveData fills the lists, keyed by paths of sibling
 * indices; RestoreSettings rebuilds a lookup map from them and walks the new hierarchy forming the
 * same paths. Any change in sibling order between the two steps makes paths miss or hit another
 * renderer. SaveData_2 and DFS form a separate marking pass with its own map, and SaveData_2 has
 * to run first.
 */
#include "world/map/LightMapRenderInfo.h"

#include "base/VLogger.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace Vesk::VeskEngine::Game {

using Base::VLogger;

namespace {

// Adds to all three lists together, which keeps their indices in step. Inactive children are
// skipped with their subtrees but still use up their index: with child 1 inactive, the third child
// is still "/2", as Restore will count it.
void Collect(Tessel::Transform* tr, const std::string& path, std::vector<std::int32_t>& ids,
             std::vector<std::string>& paths, std::vector<Tessel::Vector4>& offsets) {
    if (auto* renderer = tr->sceneObject()->GetComponent<Tessel::MeshRenderer>();
        renderer && renderer->lightmapIndex != -1) {
        ids.push_back(renderer->lightmapIndex);
        paths.push_back(path);
        offsets.push_back(renderer->lightmapScaleOffset);
    }
    for (std::int32_t i = 0; i < tr->childCount(); ++i) {
        Tessel::Transform* child = tr->GetChild(i);
        if (child->sceneObject()->activeSelf()) Collect(child, path + "/" + std::to_string(i), ids, paths, offsets);
    }
}

}  // namespace

bool LightMapRenderInfo::HasCapture() const {
    if (!_hasData) VLogger::Warning("当前加载的LightMapRenderInfo没有被初始化！");
    return _hasData;
}

bool LightMapRenderInfo::SaveData(Tessel::SceneObject* sceneRoot) {
    // Set even when no renderer is found, so a false result still leaves a capture whose mode
    // RestoreSettings applies.
    _hasData = true;
    Mode = Tessel::LightmapSettings::lightmapsMode();
    id.clear();
    _relativePath.clear();
    scale_offset.clear();
    // The paths begin with the root's own path from its topmost ancestor. They therefore match in
    // RestoreSettings when it starts from that topmost transform, where the path is "".
    if (Tessel::Object::IsAlive(sceneRoot) && sceneRoot->activeSelf())
        Collect(sceneRoot->transform(), GetFullPath(sceneRoot->transform()), id, _relativePath, scale_offset);
    length = static_cast<std::int32_t>(id.size());
    return length > 0;
}

std::string LightMapRenderInfo::GetFullPath(const Tessel::Transform* tr) {
    if (!Tessel::Object::IsAlive(tr)) return "";
    std::string path;
    // Climbs and puts each index in front; the topmost transform adds nothing. For the second
    // child of the top's first child, path grows from "/1" to "/0/1".
    for (; tr->parent(); tr = tr->parent()) path = "/" + std::to_string(tr->GetSiblingIndex()) + path;
    return path;
}

// Rebuilds the map from the stored lists. A negative length is raised to 0 before the cast, as it
// would otherwise become a huge count. With length 3 but only 2 paths, 2 entries are read.
void LightMapRenderInfo::Init() {
    if (!HasCapture()) return;
    _info.clear();
    // The three lists share their index; a stored capture of uneven lists is read as far as all go.
    const std::size_t count =
        std::min({static_cast<std::size_t>(std::max(length, 0)), id.size(), _relativePath.size(), scale_offset.size()});
    // try_emplace keeps the first entry for a repeated path; the later one is logged and dropped.
    for (std::size_t i = 0; i < count; ++i)
        if (!_info.try_emplace(_relativePath[i], id[i], scale_offset[i]).second)
            VLogger::Error(Tessel::Format("Hase the Same Key:{0}", {_relativePath[i]}));
}

void LightMapRenderInfo::RestoreSettings(Tessel::Transform* tr) {
    if (!HasCapture()) return;
    // Rebuilt on each call, so the map follows the lists as they are now.
    Init();
    Tessel::LightmapSettings::set_lightmapsMode(Mode);
    if (Tessel::Object::IsAlive(tr)) Restore(tr, "");
}

// Visits inactive children too and goes on below those without a renderer or an entry, since
// deeper paths may still match. Every path formed here starts with "/", so an entry stored under
// "" is not applied.
void LightMapRenderInfo::Restore(Tessel::Transform* parent, const std::string& path) {
    for (std::int32_t i = 0; i < parent->childCount(); ++i) {
        Tessel::Transform* child = parent->GetChild(i);
        const std::string childPath = path + "/" + std::to_string(i);
        auto* renderer = child->sceneObject()->GetComponent<Tessel::Renderer>();
        if (auto it = _info.find(childPath); renderer && it != _info.end()) {
            renderer->lightmapIndex = it->second.id;
            renderer->lightmapScaleOffset = it->second.scale_offset;
        }
        Restore(child, childPath);
    }
}

// Clears earlier marks and lets DFS run. It does not look at the root and leaves _hasData alone,
// so it does not make a capture for RestoreSettings.
bool LightMapRenderInfo::SaveData_2(Tessel::SceneObject* /*sceneRoot*/) {
    Mode = Tessel::LightmapSettings::lightmapsMode();
    _isSaveTarget.clear();
    _hasSaveTarget = true;
    return true;
}

bool LightMapRenderInfo::DFS(Tessel::Transform* root, bool isInit) {
    if (!_hasSaveTarget) {
        VLogger::Error("isSaveTarget 没有被初始化！！！");
        return false;
    }
    if (!Tessel::Object::IsAlive(root)) return false;
    // Marks belong to these very objects by instance ID, not by path, so a rebuilt copy of the
    // hierarchy has none.
    const std::int32_t key = root->sceneObject()->GetInstanceID();
    if (isInit) {
        bool result = root->sceneObject()->GetComponent<Tessel::Renderer>() != nullptr;
        // Passing false reads the child's mark instead of computing it, hence children must be
        // marked before their parent; an unmarked child logs an error and counts as false. The
        // loop stops at the first marked child.
        for (std::int32_t i = 0; !result && i < root->childCount(); ++i) result = DFS(root->GetChild(i), false);
        _isSaveTarget[key] = result;
        return result;
    }
    auto it = _isSaveTarget.find(key);
    if (it == _isSaveTarget.end()) {
        VLogger::Error("没有找到对应数据!!!");
        return false;
    }
    return it->second;
}

void DescribeLightMapRenderInfo(Tessel::TypeRegistry& types) {
    // DFS is registered twice because a method pointer carries no default argument; the
    // one-argument form supplies isInit as false. The lookup map is not registered, as Init can
    // rebuild it from the fields.
    Tessel::DescribeComponent<LightMapRenderInfo>(types, "Vesk.VeskEngine.Game.LightMapRenderInfo")
        .Base<Tessel::Component>()
        .Field<&LightMapRenderInfo::Mode>("Mode")
        .Field<&LightMapRenderInfo::_hasData>("_hasData")
        .Field<&LightMapRenderInfo::length>("length")
        .Field<&LightMapRenderInfo::id>("id")
        .Field<&LightMapRenderInfo::_relativePath>("_relativePath")
        .Field<&LightMapRenderInfo::scale_offset>("scale_offset")
        .Method<&LightMapRenderInfo::SaveData>("SaveData")
        .Function<&LightMapRenderInfo::GetFullPath>("GetFullPath")
        .Method<&LightMapRenderInfo::Init>("Init")
        .Method<&LightMapRenderInfo::RestoreSettings>("RestoreSettings")
        .Method<&LightMapRenderInfo::SaveData_2>("SaveData_2")
        .Method<[](LightMapRenderInfo& i, Tessel::Transform* root) { return i.DFS(root); }>("DFS")
        .Method<&LightMapRenderInfo::DFS>("DFS");
}

}  // namespace Vesk::VeskEngine::Game
