#include "base/LayerType.h"

#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Game {

std::int32_t LayerType::GetMask(std::optional<std::vector<std::string>> layerNames) {
    if (!layerNames) return 0;
    std::uint32_t mask = 0;
    for (const auto& name : *layerNames) mask |= 1u << (static_cast<std::uint32_t>(GetLayer(name)) & 31u);
    return static_cast<std::int32_t>(mask);
}

void DescribeLayerType(Tessel::TypeRegistry& types) {
    using L = LayerType;
    types.Class<L>("Vesk.VeskEngine.Game.LayerType")
        .StaticField<&L::Layer_Default>("Layer_Default")
        .StaticField<&L::Layer_Default_L>("Layer_Default_L")
        .StaticField<&L::Layer_TransparentFX>("Layer_TransparentFX")
        .StaticField<&L::Layer_TransparentFX_L>("Layer_TransparentFX_L")
        .StaticField<&L::Layer_Ignore_Raycast>("Layer_Ignore_Raycast")
        .StaticField<&L::Layer_Ignore_Raycast_L>("Layer_Ignore_Raycast_L")
        .StaticField<&L::Layer_Water>("Layer_Water")
        .StaticField<&L::Layer_Water_L>("Layer_Water_L")
        .StaticField<&L::Layer_UI>("Layer_UI")
        .StaticField<&L::Layer_UI_L>("Layer_UI_L")
        .StaticField<&L::Layer_Map>("Layer_Map")
        .StaticField<&L::Layer_Map_L>("Layer_Map_L")
        .StaticField<&L::Layer_AdditiveScene>("Layer_AdditiveScene")
        .StaticField<&L::Layer_AdditiveScene_L>("Layer_AdditiveScene_L")
        .StaticField<&L::Layer_UIModel>("Layer_UIModel")
        .StaticField<&L::Layer_UIModel_L>("Layer_UIModel_L")
        .StaticField<&L::Layer_Role>("Layer_Role")
        .StaticField<&L::Layer_Role_L>("Layer_Role_L")
        .StaticField<&L::Layer_Walkable>("Layer_Walkable")
        .StaticField<&L::Layer_Walkable_L>("Layer_Walkable_L")
        .StaticField<&L::Layer_Not_Walkable>("Layer_Not_Walkable")
        .StaticField<&L::Layer_Not_Walkable_L>("Layer_Not_Walkable_L")
        .StaticField<&L::Layer_Flyable>("Layer_Flyable")
        .StaticField<&L::Layer_Flyable_L>("Layer_Flyable_L")
        .StaticField<&L::Layer_Ex1>("Layer_Ex1")
        .StaticField<&L::Layer_Ex1_L>("Layer_Ex1_L")
        .StaticField<&L::Layer_Ex2>("Layer_Ex2")
        .StaticField<&L::Layer_Ex2_L>("Layer_Ex2_L")
        .StaticField<&L::Layer_NoCamera>("Layer_NoCamera")
        .StaticField<&L::Layer_NoCamera_L>("Layer_NoCamera_L")
        .StaticField<&L::Layer_T4M>("Layer_T4M")
        .StaticField<&L::Layer_T4M_L>("Layer_T4M_L")
        .Function<&L::GetMask>("GetMask")
        .Function<&L::GetLayer>("GetLayer")
        .Function<&L::GetLayerName>("GetLayerName");
}

}  // namespace Vesk::VeskEngine::Game
