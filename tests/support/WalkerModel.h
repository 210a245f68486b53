#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace VeskTest {

/// A small skinned glTF model as a modelling tool exports it: a strip two units tall and one wide,
/// standing on the origin, in two quads. "Hips" (at the origin) holds the lower four corners and its
/// child "Knee" (one unit up) the top two. Clip "walk" moves the knee from x 0 to x 2 (glTF's x, the
/// mirror of ours) over one second; clip "turn" turns it a quarter about z over one second.
/// `bufferUri` empty embeds the buffer as a data URI; otherwise the buffer is that file (`bin`).
struct WalkerModel {
    nlohmann::json gltf;
    std::vector<std::uint8_t> bin;

    std::string text() const { return gltf.dump(); }

    explicit WalkerModel(const std::string& bufferUri = "") {
        auto floats = [this](std::initializer_list<float> values) {
            for (float f : values) {
                std::uint8_t b[4];
                std::memcpy(b, &f, 4);
                bin.insert(bin.end(), b, b + 4);
            }
        };
        floats({-0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 1, 0, 0.5f, 1, 0, -0.5f, 2, 0, 0.5f, 2, 0});  // 0: positions
        for (std::uint16_t i : {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4})                          // 72: indices
            bin.insert(bin.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
        for (int v = 0; v < 6; ++v) bin.insert(bin.end(), {static_cast<std::uint8_t>(v >= 4), 0, 0, 0});  // 96
        for (int v = 0; v < 6; ++v) floats({1, 0, 0, 0});                                                 // 120
        floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});   // 216: hips' inverse bind matrix
        floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1});  // the knee's, one unit down
        floats({0, 1});                                             // 344: key times
        floats({0, 1, 0, 2, 1, 0});                                 // 352: knee positions
        floats({0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f});       // 376: knee rotations

        using nlohmann::json;
        auto view = [](int offset, int length) {
            return json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
        };
        auto accessor = [](int view, int type, const char* shape, int count) {
            return json{{"bufferView", view}, {"componentType", type}, {"type", shape}, {"count", count}};
        };
        json buffer = {{"byteLength", bin.size()}};
        buffer["uri"] = bufferUri.empty() ? "data:application/octet-stream;base64," + Base64(bin) : bufferUri;
        json positions = accessor(0, 5126, "VEC3", 6);
        positions["min"] = {-0.5, 0, 0};
        positions["max"] = {0.5, 2, 0};
        gltf = {
            {"asset", {{"version", "2.0"}, {"generator", "hand"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0, 1}}}}},
            {"nodes",
             {{{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
              {{"name", "Hips"}, {"children", {2}}},
              {{"name", "Knee"}, {"translation", {0, 1, 0}}}}},
            {"meshes",
             {{{"name", "Strip"},
               {"primitives",
                {{{"attributes", {{"POSITION", 0}, {"JOINTS_0", 2}, {"WEIGHTS_0", 3}}}, {"indices", 1}}}}}}},
            {"skins", {{{"joints", {1, 2}}, {"inverseBindMatrices", 4}, {"skeleton", 1}}}},
            {"animations",
             {{{"name", "walk"},
               {"samplers", {{{"input", 5}, {"output", 6}, {"interpolation", "LINEAR"}}}},
               {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}}}}},
              {{"name", "turn"},
               {"samplers", {{{"input", 5}, {"output", 7}, {"interpolation", "LINEAR"}}}},
               {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}}}},
            {"buffers", {buffer}},
            {"bufferViews",
             {view(0, 72), view(72, 24), view(96, 24), view(120, 96), view(216, 128), view(344, 8), view(352, 24),
              view(376, 32)}},
            {"accessors",
             {positions, accessor(1, 5123, "SCALAR", 12), accessor(2, 5121, "VEC4", 6), accessor(3, 5126, "VEC4", 6),
              accessor(4, 5126, "MAT4", 2), accessor(5, 5126, "SCALAR", 2), accessor(6, 5126, "VEC3", 2),
              accessor(7, 5126, "VEC4", 2)}},
        };
        gltf["accessors"][5]["min"] = {0};
        gltf["accessors"][5]["max"] = {1};
    }

    /// The model as one binary file: its JSON, then its buffer as the file's own chunk.
    std::vector<std::uint8_t> Glb() const {
        nlohmann::json doc = gltf;
        doc["buffers"][0].erase("uri");
        std::string json = doc.dump();
        while (json.size() % 4) json += ' ';
        std::vector<std::uint8_t> chunk = bin;
        while (chunk.size() % 4) chunk.push_back(0);
        std::vector<std::uint8_t> out;
        auto word = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        word(0x46546C67);  // "glTF"
        word(2);
        word(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + chunk.size()));
        word(static_cast<std::uint32_t>(json.size()));
        word(0x4E4F534A);  // "JSON"
        out.insert(out.end(), json.begin(), json.end());
        word(static_cast<std::uint32_t>(chunk.size()));
        word(0x004E4942);  // "BIN"
        out.insert(out.end(), chunk.begin(), chunk.end());
        return out;
    }

    static std::string Base64(const std::vector<std::uint8_t>& bytes) {
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            const std::uint32_t n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
            out += digits[(n >> 18) & 63];
            out += digits[(n >> 12) & 63];
            out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
            out += i + 2 < bytes.size() ? digits[n & 63] : '=';
        }
        return out;
    }
};

}  // namespace VeskTest
