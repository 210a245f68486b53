#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Layers.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// The game's 16 scene layers: each name beside its index in the engine's layer table. Scripts may
/// overwrite the fields; native code reads them. A layer's mask is 1 shifted left by its index.
/// Main thread only.
struct LayerType {
    static inline std::string Layer_Default = "Default";
    static inline std::int32_t Layer_Default_L = Tessel::Layers::NameToLayer("Default");
    static inline std::string Layer_TransparentFX = "TransparentFX";
    static inline std::int32_t Layer_TransparentFX_L = Tessel::Layers::NameToLayer("TransparentFX");
    static inline std::string Layer_Ignore_Raycast = "Ignore Raycast";
    static inline std::int32_t Layer_Ignore_Raycast_L = Tessel::Layers::NameToLayer("Ignore Raycast");
    static inline std::string Layer_Water = "Water";
    static inline std::int32_t Layer_Water_L = Tessel::Layers::NameToLayer("Water");
    static inline std::string Layer_UI = "UI";
    static inline std::int32_t Layer_UI_L = Tessel::Layers::NameToLayer("UI");
    static inline std::string Layer_Map = "Map";
    static inline std::int32_t Layer_Map_L = Tessel::Layers::NameToLayer("Map");
    static inline std::string Layer_AdditiveScene = "AdditiveScene";
    static inline std::int32_t Layer_AdditiveScene_L = Tessel::Layers::NameToLayer("AdditiveScene");
    static inline std::string Layer_UIModel = "UIModel";
    static inline std::int32_t Layer_UIModel_L = Tessel::Layers::NameToLayer("UIModel");
    static inline std::string Layer_Role = "Role";
    static inline std::int32_t Layer_Role_L = Tessel::Layers::NameToLayer("Role");
    static inline std::string Layer_Walkable = "Walkable";
    static inline std::int32_t Layer_Walkable_L = Tessel::Layers::NameToLayer("Walkable");
    static inline std::string Layer_Not_Walkable = "Not Walkable";
    static inline std::int32_t Layer_Not_Walkable_L = Tessel::Layers::NameToLayer("Not Walkable");
    static inline std::string Layer_Flyable = "Flyable";
    static inline std::int32_t Layer_Flyable_L = Tessel::Layers::NameToLayer("Flyable");
    static inline std::string Layer_Ex1 = "Ex1";
    static inline std::int32_t Layer_Ex1_L = Tessel::Layers::NameToLayer("Ex1");
    static inline std::string Layer_Ex2 = "Ex2";
    static inline std::int32_t Layer_Ex2_L = Tessel::Layers::NameToLayer("Ex2");
    static inline std::string Layer_NoCamera = "NoCamera";
    static inline std::int32_t Layer_NoCamera_L = Tessel::Layers::NameToLayer("NoCamera");
    static inline std::string Layer_T4M = "T4M";
    static inline std::int32_t Layer_T4M_L = Tessel::Layers::NameToLayer("T4M");

    /// The OR of the names' masks; 0 for none. A name that is no layer counts as index -1, and so
    /// sets bit 31.
    static std::int32_t GetMask(std::optional<std::vector<std::string>> layerNames);
    /// The engine's index for the name, -1 when there is none.
    static std::int32_t GetLayer(const std::string& layerName) { return Tessel::Layers::NameToLayer(layerName); }
    /// The engine's name for the index, empty when there is none.
    static std::string GetLayerName(std::int32_t layer) { return Tessel::Layers::LayerToName(layer); }
};

void DescribeLayerType(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
