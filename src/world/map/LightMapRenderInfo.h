#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/render/LightmapSettings.h"
#include "engine/scene/Component.h"

namespace Tessel {
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

/// One renderer's place in the baked light maps.
struct RenderInfo {
    std::int32_t id = -1;
    Tessel::Vector4 scale_offset{1, 1, 0, 0};
    RenderInfo() = default;
    RenderInfo(std::int32_t _id, Tessel::Vector4 _offsetScale) : id(_id), scale_offset(_offsetScale) {}
};

/// The baked light-map places of a hierarchy, saved with it: for every light-mapped mesh renderer
/// under a root, its light-map index and scale-offset keyed by its path of sibling indices ("/0/1"
/// is the second child of the root's first child; the root itself is ""), and the global
/// light-map mode. The capture runs in the tools; at run time scripts call RestoreSettings on a
/// hierarchy of the same shape once it is built, since objects loaded or rebuilt outside their
/// baked scene lose those values. A component so that scenes and templates store the capture in
/// its fields. Main thread only.
class LightMapRenderInfo : public Tessel::Component {
public:
    Tessel::LightmapsMode Mode = Tessel::LightmapsMode::NonDirectional;
    bool _hasData = false;
    std::int32_t length = 0;
    std::vector<std::int32_t> id;
    std::vector<std::string> _relativePath;
    std::vector<Tessel::Vector4> scale_offset;

    /// Records every light-mapped mesh renderer on the root and its active descendants; true when
    /// there was one. The mode is recorded either way.
    bool SaveData(Tessel::SceneObject* sceneRoot);
    static std::string GetFullPath(const Tessel::Transform* tr);
    void Init();
    /// Writes the recorded values onto the renderers below `tr` (not `tr` itself) at the recorded
    /// paths, and sets the global mode.
    void RestoreSettings(Tessel::Transform* tr);

    /// The second capture mode, marking subtrees: starts the marks and records the mode.
    bool SaveData_2(Tessel::SceneObject* sceneRoot);
    /// With `isInit`, marks the root when it has a renderer or its first marked child (children
    /// first); otherwise reads the root's mark.
    bool DFS(Tessel::Transform* root, bool isInit = false);

    const std::map<std::string, RenderInfo>& info() const { return _info; }

private:
    bool HasCapture() const;
    void Restore(Tessel::Transform* parent, const std::string& path);

    std::map<std::string, RenderInfo> _info;
    std::map<std::int32_t, bool> _isSaveTarget;
    bool _hasSaveTarget = false;
};

void DescribeLightMapRenderInfo(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
