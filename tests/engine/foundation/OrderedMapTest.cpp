/*
 * Exercises a map that iterates in the order its keys were first inserted and still finds them by
 * key. The tests change a map through insertion, assignment, erasure, copy and move, then compare
 * the whole sequence of entries. That shows whether the order and the lookup still agree after
 * each kind of change.
 */
#include "engine/foundation/OrderedMap.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace Tessel {
namespace {

// Joins the entries in iteration order, so that one text comparison checks order, keys and values
// together.
template <class Map>
std::string Keys(const Map& map) {
    std::string out;
    for (const auto& [key, value] : map) out += key + "=" + std::to_string(value) + " ";
    return out;
}

TEST(OrderedMap, KeepsTheOrderOfFirstInsertion) {
    OrderedMap<std::string, int> map;
    map["b"] = 1;
    map.insert_or_assign("a", 2);
    map["c"] = 3;
    EXPECT_EQ(Keys(map), "b=1 a=2 c=3 ");
    EXPECT_FALSE(map.insert_or_assign("b", 10).second);  // assigned in place
    map["a"] += 5;
    EXPECT_EQ(Keys(map), "b=10 a=7 c=3 ");
    EXPECT_EQ(map.erase("a"), 1u);
    EXPECT_EQ(map.erase("a"), 0u);
    map["a"] = 0;  // back at the end
    EXPECT_EQ(Keys(map), "b=10 c=3 a=0 ");
    EXPECT_EQ(map.size(), 3u);
    // try_emplace leaves an existing value alone, so c stays 3 and does not become 99.
    EXPECT_FALSE(map.try_emplace("c", 99).second);
    EXPECT_EQ(map.at("c"), 3);
}

TEST(OrderedMap, FindsTextKeysByView) {
    OrderedMap<std::string, int> map{{"one", 1}, {"two", 2}};
    // The view ends after "two" but the characters behind it go on, so the lookup must respect the
    // length and not look for a terminator.
    std::string_view key = std::string_view("two-and-more").substr(0, 3);
    ASSERT_NE(map.find(key), map.end());
    EXPECT_EQ(map.find(key)->second, 2);
    EXPECT_TRUE(map.contains(std::string_view("one")));
    EXPECT_FALSE(map.contains("three"));
    EXPECT_EQ(map.find("three"), map.end());
    EXPECT_THROW(map.at("three"), IndexError);
}

TEST(OrderedMap, ErasesWhileWalkingAndKeepsOtherEntriesInPlace) {
    OrderedMap<int, int> map;
    for (int i = 0; i < 10; ++i) map[i] = i * i;
    // Erasing invalidates the iterator, so the walk continues from the one that erase returns.
    // Keys 0, 3, 6 and 9 go, which covers both the first and the last entry.
    for (auto it = map.begin(); it != map.end();) it = it->first % 3 == 0 ? map.erase(it) : std::next(it);
    std::vector<int> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 4, 5, 7, 8}));
    EXPECT_FALSE(map.contains(9));
    EXPECT_EQ(map.at(8), 64);
    // The address is taken before an earlier entry is erased and a new one is added.
    int* eight = &map.at(8);
    map.erase(1);
    map[100] = 1;
    EXPECT_EQ(eight, &map.at(8));  // references survive changes elsewhere
}

TEST(OrderedMap, CopiesAreIndependent) {
    OrderedMap<std::string, int> a{{"x", 1}, {"y", 2}};
    OrderedMap<std::string, int> b = a;
    b["x"] = 5;
    b.erase("y");
    b["z"] = 3;
    EXPECT_EQ(Keys(a), "x=1 y=2 ");
    EXPECT_EQ(Keys(b), "x=5 z=3 ");
    a = b;
    a.erase("x");  // must not touch b's entries through a stale index
    EXPECT_EQ(Keys(b), "x=5 z=3 ");
    OrderedMap<std::string, int> c = std::move(b);
    EXPECT_EQ(c.at("z"), 3);
    c["w"] = 4;
    EXPECT_EQ(Keys(c), "x=5 z=3 w=4 ");
}

TEST(OrderedMap, HoldsValuesThatOnlyMove) {
    OrderedMap<std::string, std::unique_ptr<int>> map;
    map.insert_or_assign("a", std::make_unique<int>(1));
    // Assigning over an existing key must move the new pointer in, as a copy would not compile.
    map.insert_or_assign("a", std::make_unique<int>(2));
    map.try_emplace("b", std::make_unique<int>(3));
    EXPECT_EQ(*map.at("a"), 2);
    EXPECT_EQ(*map.find("b")->second, 3);
}

}  // namespace
}  // namespace Tessel
