/*
 * Builds the whole model as one JSON string. For each patch, Text appends 48 bytes of positions
 * and 12 of indices to a single buffer, then adds the views, accessors, mesh, node and scene root
 * that refer to them by array position. Patch i therefore owns views and accessors 2i and 2i + 1,
 * and mesh and node i.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/WalkerModel.h"

namespace VeskTest {

/// A glTF model of level rectangles, one named node each, as a modelling tool exports ground:
/// x and z in glTF's own space (so x is mirrored in ours), the buffer embedded.
struct GroundModel {
    // Needs x0 < x1 and z0 < z1: the corner order is fixed, so swapping one pair would turn the
    // face downwards.
    struct Patch {
        std::string name;
        float x0, z0, x1, z1, y;
    };

    static std::string Text(const std::vector<Patch>& patches) {
        std::vector<std::uint8_t> bin;
        // Copies the floats in the host's byte order, which has to be little-endian as glTF's
        // buffers are.
        auto floats = [&bin](std::initializer_list<float> values) {
            for (float f : values) {
                std::uint8_t b[4];
                std::memcpy(b, &f, 4);
                bin.insert(bin.end(), b, b + 4);
            }
        };
        nlohmann::json nodes = nlohmann::json::array(), meshes = nlohmann::json::array(),
                       views = nlohmann::json::array(), accessors = nlohmann::json::array(),
                       roots = nlohmann::json::array();
        for (std::size_t i = 0; i < patches.size(); ++i) {
            const Patch& p = patches[i];
            // Taken before the append, so it is where this patch starts: 0, 60, 120 and so on,
            // which keeps the floats on 4-byte boundaries.
            const int offset = static_cast<int>(bin.size());
            // Counter-clockwise seen from above in glTF's space: (x0,z1), (x1,z1), (x1,z0), (x0,z0).
            floats({p.x0, p.y, p.z1, p.x1, p.y, p.z1, p.x1, p.y, p.z0, p.x0, p.y, p.z0});
            const int indices = static_cast<int>(bin.size());
            // Two triangles sharing the diagonal 0-2, each index as a 16-bit value, low byte
            // first.
            for (std::uint16_t k : {0, 1, 2, 0, 2, 3}) bin.insert(bin.end(), {static_cast<std::uint8_t>(k), 0});
            const int v = static_cast<int>(views.size());
            views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", 48}});
            views.push_back({{"buffer", 0}, {"byteOffset", indices}, {"byteLength", 12}});
            accessors.push_back({{"bufferView", v}, {"componentType", 5126}, {"type", "VEC3"}, {"count", 4}});
            accessors.push_back({{"bufferView", v + 1}, {"componentType", 5123}, {"type", "SCALAR"}, {"count", 6}});
            // The extra braces make "primitives" an array of one object. v also serves as accessor
            // index, since both arrays grow by two per patch.
            meshes.push_back({{"primitives", {{{"attributes", {{"POSITION", v}}}, {"indices", v + 1}}}}});
            nodes.push_back({{"name", p.name}, {"mesh", i}});
            roots.push_back(i);
        }
        // The buffer's byteLength counts decoded bytes, 120 for two patches, not the longer Base64
        // text.
        return nlohmann::json{{"asset", {{"version", "2.0"}}},
                              {"scene", 0},
                              {"scenes", {{{"nodes", roots}}}},
                              {"nodes", nodes},
                              {"meshes", meshes},
                              {"buffers",
                               {{{"byteLength", bin.size()},
                                 {"uri", "data:application/octet-stream;base64," + WalkerModel::Base64(bin)}}}},
                              {"bufferViews", views},
                              {"accessors", accessors}}
            .dump();
    }
};

}  // namespace VeskTest
