/*
 * Reads and writes the navigation mesh links of a map as a binary file: a 32-bit count, then one
 * JSON string for each link. Reading fills a fresh record from each string and hands it to a
 * callback, while writing turns records, which can be taken from live link components, into the
 * same form. The reader is lenient about absent keys, which keep the record's defaults, but raises
 * DataError for a key whose value has the wrong type.
 */
#include "world/pathfinding/NavMeshLinkFile.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/foundation/Binary.h"
#include "engine/foundation/Error.h"
#include "engine/navigation/NavMeshLink.h"
#include "engine/scene/Transform.h"

namespace MMO::Game::PathFinder {

using Tessel::DataError;
using Json = nlohmann::json;

namespace {

float Number(const Json& value, const char* key) {
    if (!value.is_number()) throw DataError(std::string("a link's \"") + key + "\" is not a number");
    return value.get<float>();
}

// A number written with a fraction, even 3.0, is refused, because the parser holds it as floating
// point. The value is taken as 64 bits first so that 2147483648, one above the 32-bit limit, is
// caught and not wrapped by the cast.
std::int32_t Integer(const Json& value, const char* key) {
    if (!value.is_number_integer()) throw DataError(std::string("a link's \"") + key + "\" is not an integer");
    auto v = value.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) throw DataError(std::string("a link's \"") + key + "\" is out of range");
    return static_cast<std::int32_t>(v);
}

void Read(const Json& object, const char* key, float& into) {
    if (auto it = object.find(key); it != object.end()) into = Number(*it, key);
}

void Read(const Json& object, const char* key, std::int32_t& into) {
    if (auto it = object.find(key); it != object.end()) into = Integer(*it, key);
}

// Components are optional one by one: {"y": 2} changes y and leaves x and z as they were.
void Read(const Json& object, const char* key, Tessel::Vector3& into) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_object()) throw DataError(std::string("a link's \"") + key + "\" is not a vector");
    Read(*it, "x", into.x);
    Read(*it, "y", into.y);
    Read(*it, "z", into.z);
}

using Ordered = nlohmann::ordered_json;  // records keep their keys in field order

Ordered Vector(Tessel::Vector3 v) {
    Ordered o;
    o["x"] = v.x;
    o["y"] = v.y;
    o["z"] = v.z;
    return o;
}

}  // namespace

void ReadNavMeshLinks(Tessel::ByteSpan bytes, const std::function<void(const NavMeshLinkJson&)>& each) {
    Tessel::BinaryReader reader(bytes);
    const std::int32_t count = reader.ReadInt32();
    for (std::int32_t i = 0; i < count; ++i) {
        // Parse failures come back as a discarded value, which lets the error below name the link
        // by its index, counted from 0.
        Json doc = Json::parse(reader.ReadString(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            throw DataError("link " + std::to_string(i) + " of the link file is not a JSON object");
        NavMeshLinkJson link;
        Read(doc, "startPoint", link.startPoint);
        Read(doc, "endPoint", link.endPoint);
        Read(doc, "width", link.width);
        Read(doc, "cost", link.cost);
        Read(doc, "area", link.area);
        Read(doc, "agentTypeID", link.agentTypeID);
        if (auto it = doc.find("bidirectional"); it != doc.end()) {
            if (!it->is_boolean()) throw DataError("a link's \"bidirectional\" is not true or false");
            link.bidirectional = it->get<bool>();
        }
        // NavMeshLinkText writes the same spelling of this key. Changing it on one side alone
        // would raise no error; the position would just stay at its default.
        Read(doc, "positon", link.positon);
        if (auto it = doc.find("rotation"); it != doc.end()) {
            if (!it->is_object()) throw DataError("a link's \"rotation\" is not a rotation");
            Read(*it, "x", link.rotation.x);
            Read(*it, "y", link.rotation.y);
            Read(*it, "z", link.rotation.z);
            Read(*it, "w", link.rotation.w);
        }
        // Links are delivered as they are read, so when the third one is malformed the callback
        // has already had the first two. A count of zero or less gives no calls.
        each(link);
    }
}

std::string NavMeshLinkText(const NavMeshLinkJson& link) {
    Ordered doc;
    doc["startPoint"] = Vector(link.startPoint);
    doc["endPoint"] = Vector(link.endPoint);
    doc["width"] = link.width;
    doc["cost"] = link.cost;
    doc["area"] = link.area;
    doc["agentTypeID"] = link.agentTypeID;
    doc["bidirectional"] = link.bidirectional;
    doc["positon"] = Vector(link.positon);
    Ordered rotation;
    rotation["x"] = link.rotation.x;
    rotation["y"] = link.rotation.y;
    rotation["z"] = link.rotation.z;
    rotation["w"] = link.rotation.w;
    doc["rotation"] = rotation;
    return doc.dump();
}

// A null or destroyed component gives a record of defaults and no error, so ToJson still returns a
// complete JSON object for it. Position and rotation come from the component's transform, the
// other values from the component itself.
NavMeshLinkJson NavMeshLinkJson::From(const Tessel::NavMeshLink* nml) {
    NavMeshLinkJson link;
    if (!Tessel::Object::IsAlive(nml)) return link;
    link.agentTypeID = nml->agentTypeID;
    link.cost = nml->costModifier;
    link.width = nml->width;
    link.startPoint = nml->startPoint;
    link.endPoint = nml->endPoint;
    link.bidirectional = nml->bidirectional;
    link.area = nml->area;
    link.positon = nml->transform()->position();
    link.rotation = nml->transform()->rotation();
    return link;
}

std::string NavMeshLinkJson::ToJson(const Tessel::NavMeshLink* nml) {
    return NavMeshLinkText(From(nml));
}

Tessel::Bytes WriteNavMeshLinks(std::span<const NavMeshLinkJson> links) {
    Tessel::BinaryWriter writer;
    // The count must come first, as ReadNavMeshLinks relies on it to know how many strings follow.
    // An empty span writes a count of 0 and nothing more.
    writer.WriteInt32(static_cast<std::int32_t>(links.size()));
    for (const NavMeshLinkJson& link : links) writer.WriteString(NavMeshLinkText(link));
    return writer.Take();
}

}  // namespace MMO::Game::PathFinder
