/*
 * Joins two points of the navigation mesh while a component is enabled: enabling and later
 * refreshes share one rebuild, which drops the old instance, then hands the fields and the
 * object's placement to the navigation system and keeps the instance it returns.
 */
#include "engine/navigation/NavMeshLink.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Transform.h"

namespace Tessel {

void NavMeshLink::UpdateLink() {
    // Removal comes before the active check, so a call on a disabled link leaves it unlinked, and
    // repeated calls do not stack links.
    _instance.Remove();
    _instance = {};
    if (!isActiveAndEnabled()) return;
    NavMeshLinkData data;
    data.startPosition = startPoint;
    data.endPosition = endPoint;
    data.width = width;
    data.costModifier = static_cast<float>(costModifier);
    data.bidirectional = bidirectional;
    data.area = area;
    data.agentTypeID = agentTypeID;
    _instance = NavMesh::AddLink(data, transform()->position(), transform()->rotation());
}

void NavMeshLink::OnEnable() {
    UpdateLink();
}

void NavMeshLink::OnDisable() {
    _instance.Remove();
    _instance = {};
}

void DescribeNavMeshLink(TypeRegistry& types) {
    DescribeComponent<NavMeshLink>(types, "Tessel.NavMeshLink")
        .Base<Component>()
        .Field<&NavMeshLink::startPoint>("startPoint")
        .Field<&NavMeshLink::endPoint>("endPoint")
        .Field<&NavMeshLink::width>("width")
        .Field<&NavMeshLink::costModifier>("costModifier")
        .Field<&NavMeshLink::bidirectional>("bidirectional")
        .Field<&NavMeshLink::area>("area")
        .Field<&NavMeshLink::agentTypeID>("agentTypeID")
        .Property<&NavMeshLink::isLinked>("isLinked")
        .Method<&NavMeshLink::UpdateLink>("UpdateLink");
}

}  // namespace Tessel
