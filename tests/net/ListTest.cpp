/*
 * Pins down how SNList keeps its count apart from the array behind it. Adding grows the array,
 * while removing, popping and clearing change the count and leave the capacity alone. Several
 * checks therefore read slots past the count to see what each operation leaves there.
 */
#include <gtest/gtest.h>

#include <memory>

#include "net/SNList.h"

using namespace Vesk::VeskEngine::Base;

namespace {

std::vector<int> Items(const SNList<int>& list) {
    std::vector<int> out;
    for (int v : list) out.push_back(v);
    return out;
}

}  // namespace

TEST(SNList, GrowsByDoublingFromThirtyTwo) {
    SNList<int> list;
    EXPECT_EQ(list.buffer(), nullptr);
    EXPECT_EQ(list.Contains(1), false);
    EXPECT_EQ(list.IndexOf(1), -1);
    for (int i = 0; i < 32; ++i) list.Add(i);
    EXPECT_EQ(list.capacity(), 32);
    list.Add(32);
    EXPECT_EQ(list.capacity(), 64);
    EXPECT_EQ(list.Count(), 33);
    // The count is 33 but the array has 64 slots, so slot 40 reads as a default value and only
    // slot 64 throws.
    EXPECT_EQ(list[40], 0);  // indexing is bounded by the array, not the count
    EXPECT_THROW(list[64], Tessel::IndexError);
    // Clear keeps the array for reuse; Release gives it up.
    list.Clear();
    EXPECT_EQ(list.capacity(), 64);
    list.Release();
    EXPECT_EQ(list.buffer(), nullptr);
}

TEST(SNList, InsertsRemovesAndPops) {
    SNList<int> list;
    EXPECT_EQ(list.Pop(), 0);
    EXPECT_EQ(list.size(), 0);
    list.Add(1);
    list.Add(3);
    list.Insert(1, 2);   // shifts 3 up
    list.Insert(-1, 4);  // appends
    list.Insert(4, 5);   // at the count: appends
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4, 5}));
    // With five items, 5 is one past the end; both calls are ignored without an error.
    list.RemoveAt(5);
    list.RemoveAt(-1);
    EXPECT_EQ(list.size(), 5);
    EXPECT_TRUE(list.Remove(2));
    EXPECT_FALSE(list.Remove(9));
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(list[4], 5);  // the slot past the new end keeps its old content
    // Pop resets the slot it empties, so slot 3 reads 0 afterwards, whereas removal only shifted
    // items down.
    EXPECT_EQ(list.Pop(), 5);
    EXPECT_EQ(list[3], 0);
    // With the second argument true, a value already in the list is not added again, so 7 appears
    // once.
    list.Add(7, true);
    list.Add(7, true);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4, 7}));

    SNList<std::shared_ptr<int>> pointers;
    EXPECT_EQ(pointers.Pop(), nullptr);
}

TEST(SNList, TrimsToTheCountAndHandsOutItsArray) {
    SNList<int> empty;
    EXPECT_EQ(empty.ToArray().size(), 0u);
    EXPECT_NE(empty.buffer(), nullptr);
    SNList<int> list;
    for (int i = 0; i < 3; ++i) list.Add(i);
    // This is the list's own array, not a copy, cut from 32 slots to the 3 in use.
    std::vector<int>& array = list.ToArray();
    EXPECT_EQ(array, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(&array, list.buffer());
}

TEST(SNList, SortsStablyWithTheCallersComparison) {
    SNList<int> list;
    for (int v : {3, 1, 2}) list.Add(v);
    list.Sort([](const int& a, const int& b) { return a - b; });
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));

    // Tens compare equal: 31 and 32 keep their order, so do 10 and 11.
    SNList<int> keyed;
    for (int v : {31, 10, 32, 20, 11, 5, 40, 0}) keyed.Add(v);
    // The keys are 3, 1, 3, 2, 1, 0, 4, 0, so 5 stays ahead of 0 as well.
    keyed.Sort([](const int& a, const int& b) { return a / 10 - b / 10; });
    EXPECT_EQ(Items(keyed), (std::vector<int>{5, 0, 10, 11, 20, 31, 32, 40}));
}

TEST(SNList, TheUntypedFormChecksTheElementType) {
    SNList<int> list;
    SNTList& untyped = list;
    untyped.Add(std::any(4));
    EXPECT_EQ(std::any_cast<int>(untyped.Get(0)), 4);
    // The refused value must leave the list untouched, hence the count of 1 below.
    EXPECT_THROW(untyped.Add(std::any(std::string("x"))), Tessel::ArgumentError);
    EXPECT_EQ(untyped.Count(), 1);
}
