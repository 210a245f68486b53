/*
 * Tests the binary file of navigation mesh links: a 32-bit count followed by that many
 * length-prefixed JSON records. The reader hands each link to a callback as soon as it is parsed,
 * so links before a fault have already been delivered when DataError is thrown. One test covers
 * what the reader tolerates, the other what it refuses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/Binary.h"
#include "engine/foundation/Error.h"
#include "world/pathfinding/NavMeshLinkFile.h"

using namespace MMO::Game::PathFinder;
using Tessel::Bytes;
using Tessel::DataError;
using Tessel::Quaternion;
using Tessel::Vector3;

namespace {

// If the reader throws, the links collected here are lost with the exception; a test that counts
// them must pass its own vector.
std::vector<NavMeshLinkJson> ReadAll(const Bytes& bytes) {
    std::vector<NavMeshLinkJson> links;
    ReadNavMeshLinks(bytes, [&links](const NavMeshLinkJson& l) { links.push_back(l); });
    return links;
}

// The count is written as given, whatever the number of records, so that a file can contradict
// itself.
Bytes File(std::int32_t count, std::initializer_list<const char*> records) {
    Tessel::BinaryWriter w;
    w.WriteInt32(count);
    for (const char* r : records) w.WriteString(r);
    return w.Take();
}

}  // namespace

TEST(NavMeshLinkFile, ReadsRecordsAndKeepsDefaultsForMissingKeys) {
    NavMeshLinkJson bridge;
    bridge.startPoint = {0, 0, -6};
    bridge.endPoint = {0, 0, 6};
    bridge.width = 2;
    bridge.cost = 3;
    bridge.area = 2;
    bridge.bidirectional = true;
    bridge.positon = {25, 0, 5};
    bridge.rotation = Quaternion::Euler(0, 90, 0);
    EXPECT_EQ(NavMeshLinkText(NavMeshLinkJson{}),
              R"({"startPoint":{"x":0.0,"y":0.0,"z":0.0},"endPoint":{"x":0.0,"y":0.0,"z":0.0},"width":0.0,"cost":0,)"
              R"("area":0,"agentTypeID":0,"bidirectional":false,"positon":{"x":0.0,"y":0.0,"z":0.0},)"
              R"("rotation":{"x":0.0,"y":0.0,"z":0.0,"w":0.0}})");

    Bytes file = WriteNavMeshLinks(std::vector{bridge, NavMeshLinkJson{}});
    file.insert(file.end(), {1, 2, 3});  // bytes after the last record are not read
    auto links = ReadAll(file);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].endPoint, Vector3(0, 0, 6));
    EXPECT_EQ(links[0].positon, Vector3(25, 0, 5));
    EXPECT_EQ(links[0].rotation, bridge.rotation);
    EXPECT_EQ(links[0].cost, 3);
    EXPECT_TRUE(links[0].bidirectional);

    // Partial vectors keep zeros for the parts left out, and the unknown key is skipped.
    links = ReadAll(File(1, {R"({"endPoint": {"y": 2}, "width": 1, "future": [1, 2]})"}));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].endPoint, Vector3(0, 2, 0));
    EXPECT_EQ(links[0].width, 1);
    EXPECT_EQ(links[0].rotation.w, 0);  // no rotation: four zeros
    EXPECT_FALSE(links[0].bidirectional);

    // With a count of zero or less nothing is read, so the invalid record goes unnoticed and no
    // error is raised.
    EXPECT_TRUE(ReadAll(File(0, {"not even read"})).empty());
    EXPECT_TRUE(ReadAll(File(-5, {})).empty());
}

TEST(NavMeshLinkFile, AFaultStopsTheReadingAfterTheLinksBeforeIt) {
    // `before` is the number of links delivered ahead of the throw: three counted with two present
    // gives 2. The area 99999999999 fails because it exceeds the 32-bit maximum, 2147483647.
    const struct {
        Bytes file;
        std::size_t before;
    } cases[] = {
        {Bytes{1, 0}, 0},                                // the count itself is cut short
        {File(3, {"{}", "{}"}), 2},                      // fewer records than counted
        {File(2, {"{}", "{\"width\": "}), 1},            // not JSON
        {File(2, {"[1, 2]"}), 0},                        // JSON, but no object
        {File(1, {R"({"cost": 1.5})"}), 0},              // an integer key with a fraction
        {File(1, {R"({"startPoint": [1, 2, 3]})"}), 0},  // a vector that is a list
        {File(1, {R"({"bidirectional": "yes"})"}), 0},
        {File(1, {R"({"area": 99999999999})"}), 0},
    };
    for (const auto& c : cases) {
        std::vector<NavMeshLinkJson> links;
        EXPECT_THROW(ReadNavMeshLinks(c.file, [&links](const NavMeshLinkJson& l) { links.push_back(l); }), DataError);
        EXPECT_EQ(links.size(), c.before);
    }
    // A string whose length runs past the end.
    Tessel::BinaryWriter w;
    w.WriteInt32(1);
    // Claims 1073741824 bytes, while only three follow: the one-byte prefix and the two characters
    // of "{}".
    w.Write7BitEncodedInt(1 << 30);
    w.WriteString("{}");
    EXPECT_THROW(ReadAll(w.Take()), DataError);
}
