/*
 * Turns the minimap camera's matrices and field of view into JSON text and back, and wraps that
 * text as the one string of a binary file. Writing goes through ToJsonText and MatrixJson, reading
 * through FromJson and MatrixOf. Both directions build the matrix keys with Key, so they agree on
 * the layout.
 */
#include "world/map/MinimapJson.h"

#include <nlohmann/json.hpp>

#include "engine/foundation/Binary.h"
#include "engine/foundation/Error.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace Vesk::VeskEngine::Game {

using Tessel::DataError;
using Tessel::Matrix4x4;

namespace {

using Ordered = nlohmann::ordered_json;

// Row first: row 1, column 2 gives "e12". One digit for each index is enough, as both callers stay
// within 0 to 3.
std::string Key(int row, int column) {
    return "e" + std::to_string(row) + std::to_string(column);
}

/// Written column by column, as the files the tools made have them.
Ordered MatrixJson(const Matrix4x4& m) {
    Ordered o = Ordered::object();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) o[Key(r, c)] = m.Get(r, c);
    return o;
}

// Finds elements by name, so their order in the text is free and further members are ignored. The
// first missing or non-numeric element ends the read.
Matrix4x4 MatrixOf(const Ordered& doc, const char* member) {
    auto it = doc.find(member);
    if (it == doc.end() || !it->is_object())
        throw DataError(std::string("minimap data has no matrix \"") + member + "\"");
    Matrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            auto e = it->find(Key(r, c));
            if (e == it->end() || !e->is_number())
                throw DataError(std::string("minimap matrix \"") + member + "\" lacks the number " + Key(r, c));
            m.Set(r, c, e->get<float>());
        }
    return m;
}

}  // namespace

std::string MinimapJson::ToJsonText() const {
    Ordered doc = Ordered::object();
    doc["worldToCamera"] = MatrixJson(worldToCamera);
    doc["cameraToWorld"] = MatrixJson(cameraToWorld);
    doc["projection"] = MatrixJson(projection);
    doc["fov"] = fov;
    return doc.dump();
}

std::optional<std::string> MinimapJson::ToJson(const Tessel::Camera* cam) {
    if (!Tessel::Object::IsAlive(cam)) return std::nullopt;
    MinimapJson data;
    data.worldToCamera = cam->worldToCameraMatrix();
    // Derived from the matrix just taken, not asked of the camera, so that the stored pair belong
    // together.
    data.cameraToWorld = data.worldToCamera.inverse();
    data.projection = cam->projectionMatrix();
    data.fov = cam->fieldOfView;
    return data.ToJsonText();
}

MinimapJson MinimapJson::FromJson(const std::string& jsonStr) {
    // With exceptions off, malformed text comes back as a discarded value, so callers meet
    // DataError and not the JSON library's own parse error.
    Ordered doc = Ordered::parse(jsonStr, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw DataError("minimap data is not a JSON object");
    MinimapJson data;
    data.worldToCamera = MatrixOf(doc, "worldToCamera");
    data.cameraToWorld = MatrixOf(doc, "cameraToWorld");
    data.projection = MatrixOf(doc, "projection");
    auto fov = doc.find("fov");
    if (fov == doc.end() || !fov->is_number()) throw DataError("minimap data has no number \"fov\"");
    data.fov = fov->get<float>();
    return data;
}

MinimapJson ReadMinimapFile(Tessel::ByteSpan bytes) {
    Tessel::BinaryReader reader(bytes);
    return MinimapJson::FromJson(reader.ReadString());
}

Tessel::Bytes WriteMinimapFile(const MinimapJson& data) {
    Tessel::BinaryWriter writer;
    writer.WriteString(data.ToJsonText());
    return writer.bytes();
}

}  // namespace Vesk::VeskEngine::Game
