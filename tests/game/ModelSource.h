#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/WalkerModel.h"

namespace VeskTest {

/// A small glTF model written the way a modelling tool exports one: named nodes in a tree, one
/// upright rectangle (`width` wide, from `bottom` to `top` on y, facing z) on a node named "body",
/// and clips that move one node. With `skinned`, the rectangle is skinned to the first two nodes
/// after "body" (the lower corners to the first, the upper ones to the second, which must then
/// stand at half height); otherwise the node carries a plain mesh. glTF's x is the mirror of ours.
struct ModelSource {
    struct Node {
        std::string name;
        int parent = -1;
        float x = 0, y = 0, z = 0;
    };
    struct Clip {
        std::string name;
        int node = 0;
        float from[3] = {0, 0, 0}, to[3] = {0, 0, 0};  // translations at 0 s and at 1 s
    };

    float width = 1, bottom = 0, top = 1;
    bool skinned = false;
    std::vector<Node> nodes;  // node 0 is "body"
    std::vector<Clip> clips;

    /// The model as a .gltf with its buffer embedded.
    std::string Text() const {
        using nlohmann::json;
        std::vector<std::uint8_t> bin;
        auto floats = [&bin](std::initializer_list<float> values) {
            for (float f : values) {
                std::uint8_t b[4];
                std::memcpy(b, &f, 4);
                bin.insert(bin.end(), b, b + 4);
            }
        };
        auto align = [&bin] {
            while (bin.size() % 4) bin.push_back(0);
        };
        json views = json::array(), accessors = json::array();
        auto view = [&](std::size_t from) {
            views.push_back({{"buffer", 0}, {"byteOffset", from}, {"byteLength", bin.size() - from}});
            return static_cast<int>(views.size() - 1);
        };
        auto accessor = [&](int v, int type, const char* shape, int count) {
            accessors.push_back({{"bufferView", v}, {"componentType", type}, {"type", shape}, {"count", count}});
            return static_cast<int>(accessors.size() - 1);
        };
        const float h = width / 2, mid = (bottom + top) / 2;
        std::size_t at = bin.size();
        floats({-h, bottom, 0, h, bottom, 0, -h, mid, 0, h, mid, 0, -h, top, 0, h, top, 0});
        const int positions = accessor(view(at), 5126, "VEC3", 6);
        accessors[positions]["min"] = {-h, bottom, 0};
        accessors[positions]["max"] = {h, top, 0};
        at = bin.size();
        for (std::uint16_t i : {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4})
            bin.insert(bin.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
        const int indices = accessor(view(at), 5123, "SCALAR", 12);
        json attributes = {{"POSITION", positions}};
        json skins = json::array();
        if (skinned) {
            at = bin.size();
            for (int v = 0; v < 6; ++v) bin.insert(bin.end(), {static_cast<std::uint8_t>(v >= 4), 0, 0, 0});
            attributes["JOINTS_0"] = accessor(view(at), 5121, "VEC4", 6);
            at = bin.size();
            for (int v = 0; v < 6; ++v) floats({1, 0, 0, 0});
            attributes["WEIGHTS_0"] = accessor(view(at), 5126, "VEC4", 6);
            at = bin.size();
            const Node& upper = nodes[2];
            floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
            floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -upper.x, -(nodes[1].y + upper.y), -upper.z, 1});
            const int binds = accessor(view(at), 5126, "MAT4", 2);
            skins.push_back({{"joints", {1, 2}}, {"inverseBindMatrices", binds}, {"skeleton", 1}});
        }
        align();
        at = bin.size();
        floats({0, 1});
        const int times = accessor(view(at), 5126, "SCALAR", 2);
        accessors[times]["min"] = {0};
        accessors[times]["max"] = {1};
        json animations = json::array();
        for (const Clip& c : clips) {
            at = bin.size();
            floats({c.from[0], c.from[1], c.from[2], c.to[0], c.to[1], c.to[2]});
            const int values = accessor(view(at), 5126, "VEC3", 2);
            animations.push_back(
                {{"name", c.name},
                 {"samplers", {{{"input", times}, {"output", values}, {"interpolation", "LINEAR"}}}},
                 {"channels", {{{"sampler", 0}, {"target", {{"node", c.node}, {"path", "translation"}}}}}}});
        }
        json gltfNodes = json::array(), roots = json::array();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            json n = {{"name", nodes[i].name}};
            if (nodes[i].x != 0 || nodes[i].y != 0 || nodes[i].z != 0)
                n["translation"] = {nodes[i].x, nodes[i].y, nodes[i].z};
            if (i == 0) {
                n["mesh"] = 0;
                if (skinned) n["skin"] = 0;
            }
            json children = json::array();
            for (std::size_t j = 0; j < nodes.size(); ++j)
                if (nodes[j].parent == static_cast<int>(i)) children.push_back(j);
            if (!children.empty()) n["children"] = children;
            if (nodes[i].parent < 0) roots.push_back(i);
            gltfNodes.push_back(n);
        }
        json gltf = {
            {"asset", {{"version", "2.0"}, {"generator", "hand"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", roots}}}},
            {"nodes", gltfNodes},
            {"meshes", {{{"name", "Shape"}, {"primitives", {{{"attributes", attributes}, {"indices", indices}}}}}}},
            {"buffers",
             {{{"byteLength", bin.size()},
               {"uri", "data:application/octet-stream;base64," + WalkerModel::Base64(bin)}}}},
            {"bufferViews", views},
            {"accessors", accessors},
        };
        if (skinned) gltf["skins"] = skins;
        if (!animations.empty()) gltf["animations"] = animations;
        return gltf.dump();
    }
};

}  // namespace VeskTest
