/*
 * Makes an obstacle known to the navigation system from waking to destruction, and describes its
 * settings to the reflection system twice: as properties that run the setters, and as unpublished
 * fields that name the members directly.
 */
#include "engine/navigation/NavMeshObstacle.h"

#include "engine/navigation/NavWorld.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

// Nothing here reacts to later enabling or disabling, so an obstacle stays known while inactive;
// its state and `version` have to be read from it.
void NavMeshObstacle::Awake() {
    Detail::WatchObstacle(this);
}

// The navigation system was given a bare pointer in `Awake`, so it is told to drop it before the
// base class tears the component down.
void NavMeshObstacle::OnDestroyObject() {
    Detail::ForgetObstacle(this);
    Component::OnDestroyObject();
}

// A friend of the class, since the stored fields name private members. Only the setters of the
// shape raise `version`: a new `radius` counts, a new `carving` does not.
void DescribeNavMeshObstacle(TypeRegistry& types) {
    types.Enum<NavMeshObstacleShape>("Tessel.NavMeshObstacleShape")
        .Value("Capsule", NavMeshObstacleShape::Capsule)
        .Value("Box", NavMeshObstacleShape::Box);
    DescribeComponent<NavMeshObstacle>(types, "Tessel.NavMeshObstacle")
        .Base<Component>()
        .Property<&NavMeshObstacle::shape, &NavMeshObstacle::set_shape>("shape")
        .Property<&NavMeshObstacle::center, &NavMeshObstacle::set_center>("center")
        .Property<&NavMeshObstacle::size, &NavMeshObstacle::set_size>("size")
        .Property<&NavMeshObstacle::radius, &NavMeshObstacle::set_radius>("radius")
        .Property<&NavMeshObstacle::height, &NavMeshObstacle::set_height>("height")
        .Property<&NavMeshObstacle::carving, &NavMeshObstacle::set_carving>("carving")
        .Property<&NavMeshObstacle::carveOnlyStationary, &NavMeshObstacle::set_carveOnlyStationary>(
            "carveOnlyStationary")
        .Property<&NavMeshObstacle::carvingMoveThreshold, &NavMeshObstacle::set_carvingMoveThreshold>(
            "carvingMoveThreshold")
        .Property<&NavMeshObstacle::carvingTimeToStationary, &NavMeshObstacle::set_carvingTimeToStationary>(
            "carvingTimeToStationary")
        // Stored under the same names, so that scenes, templates and copies carry obstacles whole.
        .Field<&NavMeshObstacle::_shape>("shape", Publish::No)
        .Field<&NavMeshObstacle::_center>("center", Publish::No)
        .Field<&NavMeshObstacle::_size>("size", Publish::No)
        .Field<&NavMeshObstacle::_radius>("radius", Publish::No)
        .Field<&NavMeshObstacle::_height>("height", Publish::No)
        .Field<&NavMeshObstacle::_carving>("carving", Publish::No)
        .Field<&NavMeshObstacle::_carveOnlyStationary>("carveOnlyStationary", Publish::No)
        .Field<&NavMeshObstacle::_carvingMoveThreshold>("carvingMoveThreshold", Publish::No)
        .Field<&NavMeshObstacle::_carvingTimeToStationary>("carvingTimeToStationary", Publish::No);
}

}  // namespace Tessel
