/*
 * Tests reading and writing of a binary object graph whose root is a map from text to text lists,
 * a single list or a text. Stream lays out records by hand, so the reader is checked against
 * layouts that the writer need not produce, and against broken ones that must end in a DataError.
 * Round trips then tie writer and reader together. The last tests go through SerializerUtils,
 * first from C++, where failures become log lines and empty results, then from Lua, where graphs
 * are tables and streams are strings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LuaFixture.h"
#include "base/SerializerUtils.h"
#include "base/VLogger.h"
#include "engine/foundation/Error.h"
#include "support/Scratch.h"

using Vesk::VeskEngine::Base::VLogger;
using namespace Vesk::VeskEngine::Game;

namespace {

/// Lays out a stream record by record, as the format describes it.
class Stream {
public:
    Stream& U8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // Writes the low byte first. The cast to unsigned makes the shift of a negative id plain bit
    // work: -7 becomes F9 FF FF FF.
    Stream& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // The length goes ahead of the text, seven bits at a time from the low end, with the high bit
    // set while more follow. A length of 300 gives AC 02; up to 127 it is one byte. It counts
    // bytes, not characters.
    Stream& Text(const std::string& s) {
        auto n = static_cast<std::uint32_t>(s.size());
        for (; n >= 0x80; n >>= 7) U8(static_cast<std::uint8_t>(n | 0x80));
        U8(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // The objects laid out after this header start with id 1, the root of each graph here.
    Stream& Header() { return U8(0).I32(1).I32(-1).I32(1).I32(0); }
    Stream& String(std::int32_t id, const std::string& s) { return U8(6).I32(id).Text(s); }
    Stream& Ref(std::int32_t id) { return U8(9).I32(id); }
    // Writes the id, the class name and the member names only. The caller must go on with the
    // member types and then with the values in the same order, or the reader takes later records
    // for values.
    Stream& ClassHead(std::int32_t id, const std::string& name, std::vector<std::string> members) {
        U8(4).I32(id).Text(name).I32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) Text(m);
        return *this;
    }
    Stream& End() { return U8(11); }

    std::vector<std::uint8_t> bytes;
};

// Starts with a comma so that it can be appended straight to a type name.
const std::string kLib = ", corelib, Version=4.0.0.0, Culture=neutral";
const std::string kText = "[System.String" + kLib + "]";
// The same type as recorded by another library version: names are compared without libraries.
const std::string kList = "System.Collections.Generic.List`1[" + kText + "]";
const std::string kListOther = "System.Collections.Generic.List`1[[System.String, corelib, Version=2.0.0.0]]";
const std::string kPairArgs = "[" + kText + ",[" + kList + kLib + "]]";
const std::string kMap = "System.Collections.Generic.Dictionary`2" + kPairArgs;
const std::string kPair = "System.Collections.Generic.KeyValuePair`2" + kPairArgs;
const std::string kComparer = "System.Collections.Generic.GenericEqualityComparer`1[" + kText + "]";

// Each member gets one kind byte, and after these comes one detail for each in the same order:
// with pairs 0, 3, 0, 3 and then 8, the comparer's name, 8 and the pair array's name. The values
// are left to the caller. The stream is taken by value and returned, so an empty one can be passed
// in.
Stream MapHead(Stream s, bool withPairs) {
    s.Header();
    if (withPairs) {
        s.ClassHead(1, kMap, {"Version", "Comparer", "HashSize", "KeyValuePairs"});
        s.U8(0).U8(3).U8(0).U8(3).U8(8).Text(kComparer).U8(8).Text(kPair + "[]");
    } else {
        s.ClassHead(1, kMap, {"Version", "Comparer", "HashSize"});
        s.U8(0).U8(3).U8(0).U8(8).Text(kComparer).U8(8);
    }
    return s;
}

/// Two entries; pairs, lists and item arrays all follow the objects that refer to them. The second
/// pair and list borrow the first ones' layout, a key is shared as an item, item arrays are longer
/// than the lists and end in null runs of both kinds.
std::vector<std::uint8_t> HandLaidTable() {
    Stream s = MapHead({}, true);
    // The map's values in the order of its members: version 2, comparer in object 2, hash size 3,
    // pairs in object 3. Neither object has been laid out yet.
    s.I32(2).Ref(2).I32(3).Ref(3);
    s.ClassHead(2, kComparer, {});
    s.U8(7).I32(3).U8(0).I32(1).I32(2).U8(3).Text(kPair);                   // the pairs' array
    // The pair sits inside the array, under a negative id. Its list member is typed with the other
    // library version, while object 6 below is recorded under the first; both must count as the
    // same type.
    s.ClassHead(-4, kPair, {"key", "value"}).U8(1).U8(3).Text(kListOther);  // first pair
    s.String(5, "a/b.ab").Ref(6);
    // Own id -7, layout of -4: no names or types are repeated, and the values follow at once.
    s.U8(1).I32(-7).I32(-4).String(8, "c.ab").Ref(9);  // second pair, by the first's layout
    s.U8(12).I32(20).Text("Game, Version=1.2.3.4");    // a library record between objects
    s.ClassHead(6, kList, {"_items", "_size", "_version"}).U8(6).U8(0).U8(0).U8(8).U8(8);
    // Items in object 10, size 2, version 5. The list after it, object 9, borrows the layout of 6
    // and has its items in object 11 with size 1.
    s.Ref(10).I32(2).I32(5);
    s.U8(1).I32(9).I32(6).Ref(11).I32(1).I32(1);
    // Four places: "x.ab", the first key again by reference, and a run of two nulls. The size of 2
    // cuts the nulls off, leaving {"x.ab", "a/b.ab"}.
    s.U8(17).I32(10).I32(4).String(12, "x.ab").Ref(5).U8(13).U8(2);
    // Three places: "x.ab" by reference and two nulls, this time in the run record with a
    // four-byte count. With size 1 the list is {"x.ab"}.
    s.U8(17).I32(11).I32(3).Ref(12).U8(14).I32(2);
    return s.End().bytes;
}

using Entries = std::vector<std::pair<std::string, std::vector<std::string>>>;

/// A graph in a comparable form, the map's order included.
std::variant<std::string, std::vector<std::string>, Entries> Plain(const BinaryGraph& graph) {
    // The map becomes a vector of pairs so that comparing two graphs also compares the order of
    // their entries.
    if (auto* map = std::get_if<TextListMap>(&graph)) return Entries(map->begin(), map->end());
    if (auto* list = std::get_if<std::vector<std::string>>(&graph)) return *list;
    return std::get<std::string>(graph);
}

// std::get throws when the root is not a map, so a wrong root kind fails the calling test.
Entries MapOf(const std::vector<std::uint8_t>& bytes) {
    return std::get<Entries>(Plain(ReadBinaryGraph(bytes)));
}

}  // namespace

TEST(BinaryGraph, ReadsAHandLaidTableWithForwardReferencesSharedTextsAndNullRuns) {
    const Entries expected = {{"a/b.ab", {"x.ab", "a/b.ab"}}, {"c.ab", {"x.ab"}}};
    EXPECT_EQ(MapOf(HandLaidTable()), expected);
}

TEST(BinaryGraph, ReadsEmptyMapsWithOrWithoutThePairs) {
    Stream without = MapHead({}, false);
    // Three values only, since this head names no pairs member; an empty map may leave it out.
    without.I32(0).Ref(2).I32(0);
    without.ClassHead(2, kComparer, {}).End();
    EXPECT_TRUE(MapOf(without.bytes).empty());

    Stream emptyArray = MapHead({}, true);
    emptyArray.I32(0).Ref(2).I32(0).Ref(3);
    emptyArray.ClassHead(2, kComparer, {});
    // The pairs array is present here but has length 0.
    emptyArray.U8(7).I32(3).U8(0).I32(1).I32(0).U8(3).Text(kPair).End();
    EXPECT_TRUE(MapOf(emptyArray.bytes).empty());
}

TEST(BinaryGraph, ReadsClassesWithoutMemberTypesAndGeneralArrays) {
    // Members then come as records of their own: typed primitives, references, inline texts.
    Stream s;
    s.Header().U8(2).I32(1).Text(kListOther).I32(3).Text("_items").Text("_size").Text("_version");
    // This kind of class record carries no member types, so each integer comes with a record byte
    // and a type byte of its own, as in 8, 8 and then the size 2.
    s.Ref(2).U8(8).U8(8).I32(2).U8(8).U8(8).I32(0);
    s.U8(7).I32(2).U8(0).I32(1).I32(3).U8(1);  // a one-dimensional array of texts
    // "p", a null, "q": with size 2 the null at index 1 belongs to the list and must be refused.
    // Below, the order "p", "q", null puts it at index 2, past the size, and the list reads as two
    // texts.
    s.String(3, "p").U8(10).U8(6).I32(4).Text("q");
    s.End();
    EXPECT_THROW(ReadBinaryGraph(s.bytes), Tessel::DataError);  // the null lies inside the size

    Stream ok;
    ok.Header().U8(2).I32(1).Text(kListOther).I32(3).Text("_items").Text("_size").Text("_version");
    ok.Ref(2).U8(8).U8(8).I32(2).U8(8).U8(8).I32(0);
    ok.U8(7).I32(2).U8(0).I32(1).I32(3).U8(1);
    ok.String(3, "p").String(4, "q").U8(10);
    ok.End();
    EXPECT_EQ(std::get<std::vector<std::string>>(ReadBinaryGraph(ok.bytes)), (std::vector<std::string>{"p", "q"}));
}

TEST(BinaryGraph, WritesWhatItReadsForEveryRootKind) {
    TextListMap map;
    // Out of alphabetical order, with a repeated item and an item equal to its key; the entries
    // after it add an empty list, an empty text and a key outside ASCII.
    map.insert_or_assign("z.ab", std::vector<std::string>{"a.ab", "z.ab", "a.ab"});
    map.insert_or_assign("a.ab", std::vector<std::string>{});
    map.insert_or_assign("文字.ab", std::vector<std::string>{"", "b.ab"});
    const BinaryGraph graphs[] = {map, TextListMap{}, std::vector<std::string>{"one", "two"}, std::string("alone")};
    for (const auto& graph : graphs) {
        const auto bytes = WriteBinaryGraph(graph);
        EXPECT_EQ(Plain(ReadBinaryGraph(bytes)), Plain(graph));
        // Writing must be repeatable: what was read back has to give the very same bytes.
        EXPECT_EQ(WriteBinaryGraph(ReadBinaryGraph(bytes)), bytes);
    }
    // The hand-laid table and ours agree once read.
    const BinaryGraph table = ReadBinaryGraph(HandLaidTable());
    // Compared as maps and not as bytes, because the hand-made layout need not be the one the
    // writer chooses.
    EXPECT_EQ(MapOf(WriteBinaryGraph(table)), MapOf(HandLaidTable()));
}

TEST(BinaryGraph, RefusesEveryTruncationOfAStream) {
    const auto whole = HandLaidTable();
    // Runs from the empty stream to the one that lacks only its last byte, the end record, so a
    // graph that is complete but not closed is refused as well.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(ReadBinaryGraph(part), Tessel::DataError) << n;
    }
}

TEST(BinaryGraph, RefusesHostileStreams) {
    // A list up to the head of its item array, with a free type name, list size and array length.
    // Each case appends the items, and so decides what does not add up.
    auto list = [](const std::string& name, std::int32_t size, std::int32_t length) {
        Stream s;
        s.Header().ClassHead(1, name, {"_items", "_size", "_version"}).U8(6).U8(0).U8(0).U8(8).U8(8);
        s.Ref(2).I32(size).I32(0);
        s.U8(17).I32(2).I32(length);
        return s;
    };
    struct Case {
        const char* what;
        Stream stream;
    };
    std::vector<Case> cases;
    cases.push_back({"a type that is not a table part", list("System.Diagnostics.Process", 0, 0)});
    cases.push_back({"a size beyond the items", [&] {
                         auto s = list(kList, 2, 1);
                         s.String(3, "a");
                         return s;
                     }()});
    cases.push_back({"a null run beyond its array", [&] {
                         auto s = list(kList, 0, 2);
                         s.U8(13).U8(3);
                         return s;
                     }()});
    cases.push_back({"a null inside the size", [&] {
                         auto s = list(kList, 2, 2);
                         s.U8(13).U8(2);
                         return s;
                     }()});
    cases.push_back({"a reference to nothing", [&] {
                         auto s = list(kList, 1, 1);
                         s.Ref(99);
                         return s;
                     }()});
    cases.push_back({"an id used twice", [&] {
                         auto s = list(kList, 1, 1);
                         s.String(1, "a");
                         return s;
                     }()});
    cases.push_back({"a vast list from few bytes", [&] {
                         auto s = list(kList, 0x7fffffff, 0x7fffffff);
                         // One record of five bytes claims 2147483647 nulls, and the list claims
                         // as many items.
                         s.U8(14).I32(0x7fffffff);
                         return s;
                     }()});
    cases.push_back({"an unknown record", [&] {
                         auto s = list(kList, 0, 1);
                         s.U8(21);
                         return s;
                     }()});
    {
        // One large text referred to far more often than the stream could pay for.
        Stream s = list(kList, 4000, 4000);
        s.String(3, std::string(100000, 'x'));
        // 3999 references of five bytes each, besides the text itself: about 120 KB of stream
        // would unfold into 400 MB of text.
        for (int i = 1; i < 4000; ++i) s.Ref(3);
        cases.push_back({"a text shared past the stream's worth", s});
    }
    {
        Stream s;
        s.Header();
        // Each list opens where the items of the one before it belong, so a hundred objects are
        // begun and none is completed.
        for (int i = 0; i < 100; ++i) s.ClassHead(i + 1, kList, {"_items"}).U8(2);
        cases.push_back({"objects nested without end", s});
    }
    {
        Stream s;
        s.Header().U8(7).I32(1).U8(0).I32(1).I32(0x7fffffff).U8(0).U8(17);  // nulls that take no bytes
        cases.push_back({"a vast array of empty primitives", s});
    }
    for (auto& c : cases) {
        // Closing each stream makes sure that it is refused for its own fault and not for a
        // missing end record.
        c.stream.End();
        EXPECT_THROW(ReadBinaryGraph(c.stream.bytes), Tessel::DataError) << c.what;
    }
}

TEST(SerializerUtils, ReportsBadInputAndMissingFilesAsItsPartSays) {
    std::vector<std::string> lines;
    VLogger::RegisterLogMsgCallBack(
        VLogger::LogMsgCallback::FromLambda([&](const std::string& line, auto) { lines.push_back(line); }));
    VeskTest::Scratch scratch;

    EXPECT_FALSE(SerializerUtils::BinaryDerialize(Tessel::AsBytes("not a stream")));
    EXPECT_FALSE(SerializerUtils::BinarySerialize(std::nullopt));
    // A missing file gives an empty result without a log line, which is why four failing calls
    // leave three lines.
    EXPECT_FALSE(SerializerUtils::LoadFile(scratch / "missing.bytes"));
    scratch.Write("bad.bytes", "\x00\x01");
    EXPECT_FALSE(SerializerUtils::LoadFile(scratch / "bad.bytes"));
    // An ASSERT, since the checks below index the lines by the order of the calls.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("-binaryDeserialize() 基于二进制反序列化失败:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("空对象不可进行序列化"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("反序列化失败，指定的路径为：" + (scratch / "bad.bytes") + "；错误信息："),
              std::string::npos);

    // Neither new nor dir exists yet, so SaveFile has to create both before it can write.
    const std::string path = scratch / "new/dir/table.bytes";
    SerializerUtils::SaveFile(BinaryGraph{std::vector<std::string>{"a"}}, path);
    const auto loaded = SerializerUtils::LoadFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::get<std::vector<std::string>>(*loaded), std::vector<std::string>{"a"});
}

struct SerializerScript : LuaFixture {};

TEST_F(SerializerScript, TablesTravelThroughBytesAndFiles) {
    VeskTest::Scratch scratch;
    // Lua has no access to the scratch object, so the chunk gets its path as a global.
    lua.Globals().Set("dir", scratch.path().string());
    // The second BinarySerialize call lists the same keys in another order and must give the same
    // bytes: the result depends on the content of a table, not on how it was built. Junk bytes and
    // a missing file come back as nil and do not raise.
    Run(R"(
        local S = Vesk.VeskEngine.Game.SerializerUtils
        local bytes = S.BinarySerialize({["b.ab"] = {"x", "y"}, ["a.ab"] = {}})
        assert(type(bytes) == "string")
        local back = S.BinaryDerialize(bytes)
        assert(#back["b.ab"] == 2 and back["b.ab"][2] == "y" and #back["a.ab"] == 0)
        assert(S.BinarySerialize({["a.ab"] = {}, ["b.ab"] = {"x", "y"}}) == bytes)
        assert(S.BinaryDerialize(S.BinarySerialize({"p", "q"}))[2] == "q")
        assert(S.BinaryDerialize("junk") == nil)
        S.SaveFile("text", dir .. "/deep/t.bytes")
        assert(S.LoadFile(dir .. "/deep/t.bytes") == "text")
        assert(S.LoadFile(dir .. "/none.bytes") == nil)
    )");
    // A number is no list of texts, so converting the table must raise an error that names the
    // function.
    EXPECT_NE(ErrorOf("Vesk.VeskEngine.Game.SerializerUtils.BinarySerialize({a = 1})").find("BinarySerialize"),
              std::string::npos);
}
