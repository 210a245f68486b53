#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Maths.h"

namespace Tessel {
class NavMeshLink;
}

namespace MMO::Game::PathFinder {

/// One off-mesh link as a map stores it: the two ends in the link's own space, placed by `positon`
/// (so spelt in the files) and `rotation`. A key missing from a record keeps its default, and a
/// missing rotation is four zeros.
struct NavMeshLinkJson {
    Tessel::Vector3 startPoint, endPoint;
    float width = 0;
    std::int32_t cost = 0, area = 0, agentTypeID = 0;
    bool bidirectional = false;
    Tessel::Vector3 positon;
    Tessel::Quaternion rotation{0, 0, 0, 0};

    /// The record of a link component, as authoring tools write it: its fields, and its object's
    /// world position and rotation; the defaults for none.
    static NavMeshLinkJson From(const Tessel::NavMeshLink* nml);
    /// That record as compact JSON, keys in field order.
    static std::string ToJson(const Tessel::NavMeshLink* nml);
};

/// Reads a map's link file: a little-endian 32-bit count, then that many records, each a string
/// (a 7-bit encoded byte count, then UTF-8) holding one JSON object. Each record goes to `each`
/// before the next is read, so that those before a fault are kept; a file that ends early, or a
/// record that is not such an object, raises DataError. A count of 0 or less reads nothing more,
/// and bytes after the last record are not read.
void ReadNavMeshLinks(Tessel::ByteSpan bytes, const std::function<void(const NavMeshLinkJson&)>& each);

/// The compact JSON of one record, keys in field order.
std::string NavMeshLinkText(const NavMeshLinkJson& link);
/// A whole link file of the records.
Tessel::Bytes WriteNavMeshLinks(std::span<const NavMeshLinkJson> links);

}  // namespace MMO::Game::PathFinder
