#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tessel {

/// The 32 layers a scene object can sit on, by index and name. Layers 0 to 7 are the engine's
/// own; from 8 on they are the game's. A slot without a name is no layer.
class Layers {
public:
    static constexpr std::int32_t Count = 32;

    /// The index of the layer with this exact name, or -1.
    static constexpr std::int32_t NameToLayer(std::string_view name) {
        if (name.empty()) return -1;
        for (std::int32_t i = 0; i < Count; ++i)
            if (_names[static_cast<std::size_t>(i)] == name) return i;
        return -1;
    }

    /// The name of a layer; the empty text for an index out of range or without a layer.
    static std::string LayerToName(std::int32_t layer) {
        if (layer < 0 || layer >= Count) return {};
        return std::string(_names[static_cast<std::size_t>(layer)]);
    }

private:
    static constexpr std::array<std::string_view, Count> _names{
        "Default",
        "TransparentFX",
        "Ignore Raycast",
        "",
        "Water",
        "UI",
        "",
        "",
        "Map",
        "AdditiveScene",
        "UIModel",
        "Role",
        "Walkable",
        "Not Walkable",
        "Flyable",
        "Ex1",
        "Ex2",
        "NoCamera",
        "T4M",
    };
};

}  // namespace Tessel
