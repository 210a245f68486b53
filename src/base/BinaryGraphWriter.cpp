/*
 * Encodes a text, a list of texts or a map into the binary object records that ReadBinaryGraph
 * reads. Writer::Write puts the header and end record around one WriteRoot overload chosen by the
 * graph's type. Ids are handed out from a shared counter, some before their object is written, so
 * references can point forward. Because the header names 1 as the root, each WriteRoot must give
 * the first id to the root object. Repeated texts and repeated class layouts are written as
 * references to their first occurrence.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/BinaryGraph.h"
#include "base/BinaryGraphFormat.h"
#include "engine/foundation/Binary.h"

namespace Vesk::VeskEngine::Game {

namespace {

using namespace BinaryGraphFormat;

// Generic arguments are written without a library: readers resolve them by name alone.
std::string Qualified(std::string_view name) {
    return "[" + std::string(name) + "]";
}

// These strings build on one another and are initialised in the order they stand, so the order
// must be kept. kList becomes "System.Collections.Generic.List`1[[System.String]]", which the
// reader normalises to single brackets.
const std::string kText = "System.String";
const std::string kList = "System.Collections.Generic.List`1[" + Qualified(kText) + "]";
const std::string kPair =
    "System.Collections.Generic.KeyValuePair`2[" + Qualified(kText) + "," + Qualified(kList) + "]";
const std::string kMap = "System.Collections.Generic.Dictionary`2[" + Qualified(kText) + "," + Qualified(kList) + "]";
const std::string kComparer = "System.Collections.Generic.GenericEqualityComparer`1[" + Qualified(kText) + "]";

// The bucket counts the class library's dictionary grows through.
constexpr std::int32_t kPrimes[] = {3,      7,      11,     17,     23,     29,     37,     47,     59,     71,
                                    89,     107,    131,    163,    197,    239,    293,    353,    431,    521,
                                    631,    761,    919,    1103,   1327,   1597,   1931,   2333,   2801,   3371,
                                    4049,   4861,   5839,   7013,   8419,   10103,  12143,  14591,  17519,  21023,
                                    25229,  30293,  36353,  43627,  52361,  62851,  75431,  90523,  108631, 130363,
                                    156437, 187751, 225307, 270371, 324449, 389357, 467237, 560689, 672827, 807403};

// Gives the smallest table entry that is not below the number of entries: 3 for 3, 7 for 4, and 0
// for an empty map. Past the table the number is just made odd, so 807404 gives 807405.
std::int32_t BucketCount(std::size_t entries) {
    if (entries == 0) return 0;
    for (std::int32_t p : kPrimes)
        if (static_cast<std::size_t>(p) >= entries) return p;
    return static_cast<std::int32_t>(entries | 1);
}

class Writer {
public:
    Tessel::Bytes Write(const BinaryGraph& graph) {
        _out.WriteUInt8(SerializedStreamHeader);
        _out.WriteInt32(1);   // root id
        _out.WriteInt32(-1);  // header id
        // Major version 1 and minor version 0, the pair the reader insists on.
        _out.WriteInt32(1);
        _out.WriteInt32(0);
        std::visit([this](const auto& root) { WriteRoot(root); }, graph);
        _out.WriteUInt8(MessageEnd);
        return _out.Take();
    }

private:
    void WriteRoot(const std::string& text) { WriteText(text); }

    void WriteRoot(const std::vector<std::string>& list) {
        // The list takes id 1 and its item array id 2, so new texts start at 3.
        const std::int32_t items = WriteListRecord(_nextId++, list);
        WriteItems(items, list);
    }

    // Writes in passes: the map, its comparer, the array of pairs, the list objects, then their
    // item arrays. With two entries and distinct texts the map, comparer and array get 1, 2 and 3,
    // the first pair -4 with key 5 and list 6, the second -7 with key 8 and list 9, and the item
    // arrays 10 and 11.
    void WriteRoot(const TextListMap& map) {
        const std::int32_t mapId = _nextId++;
        const std::int32_t comparerId = _nextId++;
        const std::int32_t pairsId = map.empty() ? 0 : _nextId++;
        ClassHeader(mapId, kMap, {"Version", "Comparer", "HashSize", "KeyValuePairs"});
        // The type codes, the details after them and the values further down must follow the order
        // of the member names above.
        for (BinaryType type : {Primitive, SystemClass, Primitive, SystemClass}) _out.WriteUInt8(type);
        _out.WriteUInt8(kPrimitiveInt32);
        _out.WriteString(kComparer);
        _out.WriteUInt8(kPrimitiveInt32);
        _out.WriteString(kPair + "[]");
        _out.WriteInt32(static_cast<std::int32_t>(map.size()));
        Reference(comparerId);
        _out.WriteInt32(BucketCount(map.size()));
        if (map.empty())
            _out.WriteUInt8(ObjectNull);
        else
            Reference(pairsId);

        // With no members there are no type codes or values to write, so the header is the whole
        // object.
        ClassHeader(comparerId, kComparer, {});

        // An empty map has null in place of its pairs, so there is no array to write.
        if (map.empty()) return;
        _out.WriteUInt8(BinaryArray);  // of the pairs, which are values and so written in place
        _out.WriteInt32(pairsId);
        _out.WriteUInt8(kSingleArray);
        _out.WriteInt32(1);  // rank
        _out.WriteInt32(static_cast<std::int32_t>(map.size()));
        _out.WriteUInt8(SystemClass);
        _out.WriteString(kPair);
        std::vector<std::int32_t> listIds;
        std::int32_t pairLayout = 0;
        for (const auto& [key, list] : map) {
            // Pairs get negative ids, which cannot meet the positive ids of the other objects.
            const std::int32_t pairId = -(_nextId++);
            // The first pair spells out the class; later ones give its id as their metadata and go
            // straight to the values.
            if (pairLayout == 0) {
                pairLayout = pairId;
                ClassHeader(pairId, kPair, {"key", "value"});
                _out.WriteUInt8(String);
                _out.WriteUInt8(SystemClass);
                _out.WriteString(kList);
            } else {
                _out.WriteUInt8(ClassWithId);
                _out.WriteInt32(pairId);
                _out.WriteInt32(pairLayout);
            }
            WriteText(key);
            // The list's id is reserved here and its record written after the array, so the
            // reference points forward.
            listIds.push_back(_nextId++);
            Reference(listIds.back());
        }
        std::vector<std::int32_t> itemIds;
        std::size_t i = 0;
        // The reserved ids are matched by position, so these loops rely on the map being
        // enumerated in the same order each time.
        for (const auto& [key, list] : map) itemIds.push_back(WriteListRecord(listIds[i++], list));
        i = 0;
        for (const auto& [key, list] : map) WriteItems(itemIds[i++], list);
    }

    /// The list object; returns the id of its item array, which follows later.
    std::int32_t WriteListRecord(std::int32_t id, const std::vector<std::string>& list) {
        const std::int32_t itemsId = _nextId++;
        // Ids start at 1, so 0 means that no list has been written yet.
        if (_listLayout == 0) {
            _listLayout = id;
            ClassHeader(id, kList, {"_items", "_size", "_version"});
            for (BinaryType type : {StringArray, Primitive, Primitive}) _out.WriteUInt8(type);
            _out.WriteUInt8(kPrimitiveInt32);
            _out.WriteUInt8(kPrimitiveInt32);
        } else {
            _out.WriteUInt8(ClassWithId);
            _out.WriteInt32(id);
            _out.WriteInt32(_listLayout);
        }
        Reference(itemsId);
        // The size and the version are both written as the number of texts.
        _out.WriteInt32(static_cast<std::int32_t>(list.size()));
        _out.WriteInt32(static_cast<std::int32_t>(list.size()));
        return itemsId;
    }

    // The id must be the one WriteListRecord returned for the same list. The array has exactly as
    // many elements as the list's size, with no spare room.
    void WriteItems(std::int32_t id, const std::vector<std::string>& list) {
        _out.WriteUInt8(ArraySingleString);
        _out.WriteInt32(id);
        _out.WriteInt32(static_cast<std::int32_t>(list.size()));
        for (const auto& text : list) WriteText(text);
    }

    /// A text record the first time, a reference to it after.
    void WriteText(const std::string& text) {
        if (auto it = _texts.find(text); it != _texts.end()) return Reference(it->second);
        const std::int32_t id = _nextId++;
        // Stored on first use, so the same text later costs one reference record, whether it is a
        // key or a list item.
        _texts.emplace(text, id);
        _out.WriteUInt8(BinaryObjectString);
        _out.WriteInt32(id);
        _out.WriteString(text);
    }

    // Ends after the member names. The caller must go on with the type codes, their details and
    // the values; no library id follows for this record kind.
    void ClassHeader(std::int32_t id, const std::string& name, std::initializer_list<std::string_view> members) {
        _out.WriteUInt8(SystemClassWithMembersAndTypes);
        _out.WriteInt32(id);
        _out.WriteString(name);
        _out.WriteInt32(static_cast<std::int32_t>(members.size()));
        for (auto member : members) _out.WriteString(member);
    }

    void Reference(std::int32_t id) {
        _out.WriteUInt8(MemberReference);
        _out.WriteInt32(id);
    }

    Tessel::BinaryWriter _out;
    // Gives the next free id; pairs use it negated, so a number is never handed out twice.
    std::int32_t _nextId = 1;
    std::int32_t _listLayout = 0;
    std::unordered_map<std::string, std::int32_t> _texts;
};

}  // namespace

// A new Writer for each call, so ids and shared texts start afresh in every stream.
Tessel::Bytes WriteBinaryGraph(const BinaryGraph& graph) {
    return Writer().Write(graph);
}

}  // namespace Vesk::VeskEngine::Game
