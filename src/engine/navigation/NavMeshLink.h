#pragma once

#include <cstdint>

#include "engine/foundation/Maths.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Component.h"

namespace Tessel {

class TypeRegistry;

/// An off-mesh link placed in a scene: its two ends, in the object's space, are joined while the
/// component is enabled and its object active, at the place and turn the object had then.
/// `UpdateLink` places it again after its object or its fields changed. Main thread only.
class NavMeshLink : public Component {
public:
    Vector3 startPoint{0, 0, -2.5f}, endPoint{0, 0, 2.5f};
    float width = 0;
    std::int32_t costModifier = -1;
    bool bidirectional = true;
    std::int32_t area = 0;
    std::int32_t agentTypeID = 0;

    void UpdateLink();
    /// Whether the link is in the navigation system now.
    bool isLinked() const { return _instance.valid(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    NavMeshLinkInstance _instance;
};

void DescribeNavMeshLink(TypeRegistry& types);

}  // namespace Tessel
