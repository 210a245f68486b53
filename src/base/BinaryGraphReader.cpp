/*
 * Decodes a stream of binary object records into a text, a list of texts or a map from texts to
 * lists. The work has two phases: Reader::Read stores objects under their ids in _nodes, then Root
 * follows references from the root id and builds the result. References stay plain ids during the
 * first phase, so an object may be named before its record arrives. Class layouts are kept apart
 * in _layouts, because later objects reuse them by id. Both phases draw on one byte budget, which
 * pays for texts as they are stored and again as they are copied out.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/BinaryGraph.h"
#include "base/BinaryGraphFormat.h"
#include "engine/foundation/Binary.h"
#include "engine/foundation/Error.h"

namespace Vesk::VeskEngine::Game {

namespace {

using Tessel::DataError;

using namespace BinaryGraphFormat;
// Depth is handed down through ReadRecordValue, ReadMembers and ReadElements. A top-level object
// has depth 0, so a value at depth 64 is still read and one at depth 65 fails. This bounds the
// recursion, which the stream would otherwise control.
constexpr int kMaxNesting = 64;

// The types read, by name without library names. Anything else fails the read.
constexpr std::string_view kListName = "System.Collections.Generic.List`1[System.String]";
constexpr std::string_view kMapName =
    "System.Collections.Generic.Dictionary`2[System.String,System.Collections.Generic.List`1[System.String]]";
constexpr std::string_view kPairName =
    "System.Collections.Generic.KeyValuePair`2[System.String,System.Collections.Generic.List`1[System.String]]";
// Any of these names is accepted for a comparer, but which one it is has no effect: MapOf does not
// look at the comparer.
constexpr std::string_view kComparerNames[] = {
    "System.Collections.Generic.GenericEqualityComparer`1[System.String]",
    "System.Collections.Generic.EqualityComparer`1[System.String]",
    "System.Collections.Generic.NonRandomizedStringEqualityComparer",
    "System.OrdinalComparer",
};

// Pair and Comparer occur as parts of a map; Root refuses them as the result.
enum class Kind : std::uint8_t { Text, List, Map, Pair, Comparer };

/// Turns "A`1[[B, Lib, Version=1],[C, Lib]][]" into "A`1[B,C][]": library names are not compared.
class TypeNameReader {
public:
    // The text is viewed, not copied, so it must outlive this object.
    explicit TypeNameReader(std::string_view text) : _text(text) {}

    // The whole text must be one name. "A, Lib" stops at the comma with text left over and fails,
    // so a library name is accepted only inside a bracketed argument.
    std::string Normalised() {
        std::string out = Name(0);
        if (_pos != _text.size()) Fail();
        return out;
    }

private:
    // Parses one name at _pos, leaves _pos just behind it and calls itself for generic arguments.
    // For "A`1[[B, Lib]][]" the outer call copies "A`1", the inner one returns "B", SkipLibrary
    // passes ", Lib", and the result is "A`1[B][]".
    std::string Name(int depth) {
        // Levels 0 to 16 are parsed and level 17 fails, so a long row of brackets cannot exhaust
        // the stack.
        if (depth > 16) Fail();
        std::string out;
        while (_pos < _text.size() && _text[_pos] != '[' && _text[_pos] != ']' && _text[_pos] != ',')
            out += _text[_pos++];
        if (out.empty()) Fail();
        // A bracket opens generic arguments unless its partner follows at once; "[]" is an array
        // suffix and is left to the loop at the end.
        if (Peek("[") && !Peek("[]")) {
            ++_pos;
            out += '[';
            for (bool first = true;; first = false) {
                if (!first) out += ',';
                // An argument may be bracketed, with or without a library, or bare. The output is
                // the same, so "L[[B, Lib]]" and "L[B]" compare equal.
                if (Peek("[")) {
                    ++_pos;
                    out += Name(depth + 1);
                    SkipLibrary();
                    Expect(']');
                } else {
                    out += Name(depth + 1);
                }
                if (!Peek(",")) break;
                ++_pos;
            }
            Expect(']');
            out += ']';
        }
        while (Peek("[]")) {
            _pos += 2;
            out += "[]";
        }
        return out;
    }
    // ", Lib, Version=..., PublicKeyToken=..." up to the closing bracket.
    void SkipLibrary() {
        // Stops in front of the closing bracket, which the caller consumes with Expect.
        while (_pos < _text.size() && _text[_pos] != ']') {
            if (_text[_pos] == '[') Fail();
            ++_pos;
        }
    }
    // _pos never passes the end of the text, so substr cannot throw; at the end the view is empty
    // and the test is false.
    bool Peek(std::string_view s) const { return _text.substr(_pos).starts_with(s); }
    void Expect(char c) {
        if (_pos >= _text.size() || _text[_pos] != c) Fail();
        ++_pos;
    }
    [[noreturn]] void Fail() const { throw DataError("malformed type name \"" + std::string(_text) + "\""); }

    std::string_view _text;
    std::size_t _pos = 0;
};

// The match is on the whole normalised name, so an array of a known type is itself unknown here.
Kind KindOfType(const std::string& recorded) {
    const std::string name = TypeNameReader(recorded).Normalised();
    if (name == kMapName) return Kind::Map;
    if (name == kListName) return Kind::List;
    if (name == kPairName) return Kind::Pair;
    for (auto comparer : kComparerNames)
        if (name == comparer) return Kind::Comparer;
    throw DataError("unknown type \"" + name + "\"");
}

/// A member or array element: null, a primitive (only 32-bit integers are kept), or an object by id.
struct Value {
    // OtherPrimitive marks a value that was consumed but not kept. Find refuses it where an object
    // belongs, and ListOf refuses it as a size.
    enum class Tag : std::uint8_t { Null, Int, OtherPrimitive, Ref } tag = Tag::Null;
    std::int64_t number = 0;  // the integer, or the object id of a reference
};

/// A run of equal elements: null runs stay runs, so a short stream cannot ask for a long array.
struct Run {
    Value value;
    // Stays 1 for anything but a null run; ListOf relies on that when it adds one text per run.
    std::uint32_t count = 1;
};

// Shared between the object whose record spelled the class out and later ones that name it through
// ClassWithId. The vectors run in parallel by member index, except that types and primitives may
// be empty.
struct ClassLayout {
    Kind kind{};
    std::vector<std::string> names;
    std::vector<std::uint8_t> types;       // empty when the record gives no member types
    std::vector<std::uint8_t> primitives;  // the primitive kind of each Primitive member
};

// The tag tells which fields count: text for Text, layout and members for Class, elements and
// length for Array. Skipped marks a primitive array, whose id is taken but whose contents are
// dropped.
struct Node {
    enum class Tag : std::uint8_t { Text, Class, Array, Skipped } tag = Tag::Skipped;
    std::string text;
    std::shared_ptr<const ClassLayout> layout;
    std::vector<Value> members;
    std::vector<Run> elements;
    // The element count with null runs expanded, so it can be larger than elements.size().
    std::int64_t length = 0;
};

class Reader {
public:
    // The budget is 16 bytes per stream byte plus a fixed 1 MiB, which leaves short streams room
    // to share texts. A stream of 1000 bytes gets 16 * 1000 + 1048576 = 1064576.
    explicit Reader(Tessel::ByteSpan bytes) : _in(bytes), _budget(16 * bytes.size() + (1 << 20)) {}

    BinaryGraph Read() {
        if (_in.ReadUInt8() != SerializedStreamHeader) throw DataError("the stream has no header");
        const std::int32_t rootId = _in.ReadInt32();
        _in.ReadInt32();  // header id
        const std::int32_t major = _in.ReadInt32();
        const std::int32_t minor = _in.ReadInt32();
        if (major != 1 || minor != 0) throw DataError("unsupported format version");
        for (;;) {
            const std::uint8_t record = _in.ReadUInt8();
            // This is the normal way out of the loop; whatever follows the end record is left
            // unread.
            if (record == MessageEnd) break;
            if (record == BinaryLibrary) {
                ReadLibrary();
                continue;
            }
            // The value can be dropped after the check, because ReadRecordValue has already stored
            // the object in _nodes. A null or a primitive carries another tag and fails.
            const Value v = ReadRecordValue(record, 0);
            if (v.tag != Value::Tag::Ref) throw DataError("a top-level record is not an object");
        }
        // Resolution has to wait for the end record: a map's lists, for example, may come after
        // the map that leads to them.
        return Root(rootId);
    }

private:
    // Records ---------------------------------------------------------------------------------------

    void ReadLibrary() {
        // The id and the name are consumed to reach the next record and then dropped, since types
        // are matched without libraries.
        _in.ReadInt32();
        ReadText();
    }

    std::string ReadText() {
        const std::int32_t length = _in.Read7BitEncodedInt();
        // Checked before the cast to an unsigned size, where -1 would become a huge length.
        if (length < 0) throw DataError("a negative text length");
        const auto raw = _in.ReadExactly(static_cast<std::size_t>(length));
        return std::string(Tessel::AsText(raw));
    }

    // For counts whose items are all present in the stream. Object and string arrays read their
    // length directly instead, because one short null run can fill many elements.
    std::int32_t ReadCount() {
        const std::int32_t n = _in.ReadInt32();
        // Every counted item takes at least one byte of the stream.
        if (n < 0 || static_cast<std::size_t>(n) > _in.remaining()) throw DataError("a count beyond the stream");
        return n;
    }

    // Refuses id 0 as well as a duplicate. An object still being read is not in _nodes yet, so a
    // child that repeats its parent's id passes here and the parent then fails in AddNode.
    std::int32_t ReadObjectId() {
        const std::int32_t id = _in.ReadInt32();
        if (id == 0 || _nodes.contains(id)) throw DataError("object id " + std::to_string(id) + " is not unique");
        return id;
    }

    // Ids are checked again here: an object's children are stored before the object itself.
    Node& AddNode(std::int32_t id, Node::Tag tag) {
        auto [it, added] = _nodes.try_emplace(id);
        if (!added) throw DataError("object id " + std::to_string(id) + " is not unique");
        it->second.tag = tag;
        return it->second;
    }

    /// One value-bearing record whose kind byte has been read.
    Value ReadRecordValue(std::uint8_t record, int depth) {
        if (depth > kMaxNesting) throw DataError("objects nest too deeply");
        switch (record) {
            case BinaryObjectString: {
                const std::int32_t id = ReadObjectId();
                std::string text = ReadText();
                Spend(text.size());
                AddNode(id, Node::Tag::Text).text = std::move(text);
                return Ref(id);
            }
            case MemberReference:
                // The target is not looked up here, as its record may come later; Find reports one
                // that never came.
                return Ref(_in.ReadInt32());
            case ObjectNull:
                return {};
            case MemberPrimitiveTyped:
                // Here the primitive kind stands in the stream before the value. A member declared
                // as primitive has no such byte, and ReadMembers takes the kind from the layout.
                return ReadPrimitive(_in.ReadUInt8());
            case ClassWithId: {
                const std::int32_t id = ReadObjectId();
                const std::int32_t metadataId = _in.ReadInt32();
                // The metadata id is the object id of an earlier class record that spelled out its
                // members. Objects read through ClassWithId add no layout of their own, so their
                // ids cannot serve as metadata.
                auto it = _layouts.find(metadataId);
                if (it == _layouts.end()) throw DataError("a class refers to unknown metadata");
                return ReadMembers(id, it->second, depth);
            }
            case SystemClassWithMembers:
            case ClassWithMembers:
            case SystemClassWithMembersAndTypes:
            case ClassWithMembersAndTypes:
                return ReadClass(record, depth);
            case BinaryArray:
                return ReadBinaryArray(depth);
            case ArraySingleObject:
            case ArraySingleString: {
                const std::int32_t id = ReadObjectId();
                const std::int32_t length = _in.ReadInt32();
                if (length < 0) throw DataError("a negative array length");
                return ReadElements(id, length, depth, std::nullopt);
            }
            case ArraySinglePrimitive: {
                const std::int32_t id = ReadObjectId();
                const std::int32_t length = ReadCount();
                const std::uint8_t kind = _in.ReadUInt8();
                // The values are read just to get past them. The Skipped node still takes the id,
                // and its tag makes the read fail if a table part refers to it.
                for (std::int32_t i = 0; i < length; ++i) ReadPrimitive(kind);
                AddNode(id, Node::Tag::Skipped);
                return Ref(id);
            }
            default:
                throw DataError("unsupported record kind " + std::to_string(record));
        }
    }

    // Takes the parts in stream order: id, type name, member names, type codes with their details,
    // library id, then the member values. A type outside the known ones fails before its member
    // names are read.
    Value ReadClass(std::uint8_t record, int depth) {
        const std::int32_t id = ReadObjectId();
        const std::string name = ReadText();
        const std::int32_t count = ReadCount();
        auto layout = std::make_shared<ClassLayout>();
        layout->kind = KindOfType(name);
        for (std::int32_t i = 0; i < count; ++i) layout->names.push_back(ReadText());
        if (record == SystemClassWithMembersAndTypes || record == ClassWithMembersAndTypes) {
            for (std::int32_t i = 0; i < count; ++i) layout->types.push_back(_in.ReadUInt8());
            layout->primitives.resize(layout->types.size());
            // The type codes come as one block before the first detail, hence the second loop. For
            // a Primitive and a SystemClass member the stream holds 0, 3, then the primitive's
            // kind, then the class name.
            for (std::size_t i = 0; i < layout->types.size(); ++i)
                layout->primitives[i] = ReadTypeInfo(layout->types[i], "member");
        }
        if (record == ClassWithMembers || record == ClassWithMembersAndTypes) _in.ReadInt32();  // library id
        // Registered before the members are read, so a nested object of the same class can already
        // refer to this layout.
        _layouts[id] = layout;
        return ReadMembers(id, std::move(layout), depth);
    }

    /// Reads what follows a member or element type: the code of a primitive (for the primitive kinds;
    /// 0 for the others), or a class name, which must be of a kind the reader knows.
    std::uint8_t ReadTypeInfo(std::uint8_t type, const char* what) {
        switch (type) {
            case Primitive:
            case PrimitiveArray:
                return _in.ReadUInt8();
            case SystemClass:
                // The name only has to be well formed here; the type of an actual object is
                // checked by ReadClass when its record is read.
                KindOfMemberType(ReadText());
                return 0;
            case Class:
                KindOfMemberType(ReadText());
                _in.ReadInt32();  // library id
                return 0;
            case String:
            case Object:
            case ObjectArray:
            case StringArray:
                return 0;
            default:
                throw DataError(std::string("unknown ") + what + " type " + std::to_string(type));
        }
    }

    // Member types may name arrays of the known types; the type itself is checked where it is used.
    static void KindOfMemberType(const std::string& name) { TypeNameReader(name).Normalised(); }

    // The layout is taken as a shared pointer by value. A nested class record can replace the
    // entry in _layouts before a repeated id is noticed, and this copy keeps the layout alive
    // through the loop.
    Value ReadMembers(std::int32_t id, std::shared_ptr<const ClassLayout> layout, int depth) {
        std::vector<Value> members;
        members.reserve(layout->names.size());
        for (std::size_t i = 0; i < layout->names.size(); ++i) {
            // A declared primitive is stored bare, so reading it as a record would take its first
            // data byte for a record kind. Without type codes, members are read as full records.
            if (!layout->types.empty() && layout->types[i] == Primitive)
                members.push_back(ReadPrimitive(layout->primitives[i]));
            else
                members.push_back(ReadNestedValue(depth + 1));
        }
        Node& node = AddNode(id, Node::Tag::Class);
        node.layout = std::move(layout);
        node.members = std::move(members);
        return Ref(id);
    }

    Value ReadNestedValue(int depth) {
        std::uint8_t record = _in.ReadUInt8();
        // Library records may stand in front of a value and yield none themselves, so they are
        // passed over.
        while (record == BinaryLibrary) {
            ReadLibrary();
            record = _in.ReadUInt8();
        }
        if (record == ObjectNullMultiple || record == ObjectNullMultiple256)
            throw DataError("a null run outside an array");
        return ReadRecordValue(record, depth);
    }

    Value ReadBinaryArray(int depth) {
        const std::int32_t id = ReadObjectId();
        const std::uint8_t shape = _in.ReadUInt8();
        const std::int32_t rank = _in.ReadInt32();
        if (rank != 1 || shape > 5 || shape == 2 || shape == 5) throw DataError("only one-dimensional arrays are read");
        const std::int32_t length = _in.ReadInt32();
        if (length < 0) throw DataError("a negative array length");
        // The lower bound is dropped: elements are counted from the first one, whatever index it
        // had.
        if (shape == 3 || shape == 4) _in.ReadInt32();  // lower bound
        const std::uint8_t type = _in.ReadUInt8();
        std::optional<std::uint8_t> primitive;
        const std::uint8_t code = ReadTypeInfo(type, "array element");
        // For PrimitiveArray the code is read but not passed on, because those elements are
        // records of their own, not bare values.
        if (type == Primitive) primitive = code;
        return ReadElements(id, length, depth, primitive);
    }

    // Reads until the runs cover the length. With length 5, a text followed by a null run of 4
    // gives two runs and filled goes 1, 5. Length 0 reads nothing and stores an empty array.
    Value ReadElements(std::int32_t id, std::int32_t length, int depth, std::optional<std::uint8_t> primitive) {
        std::vector<Run> runs;
        std::int64_t filled = 0;
        while (filled < length) {
            if (primitive) {
                runs.push_back({ReadPrimitive(*primitive), 1});
                ++filled;
                continue;
            }
            std::uint8_t record = _in.ReadUInt8();
            while (record == BinaryLibrary) {
                ReadLibrary();
                record = _in.ReadUInt8();
            }
            std::int64_t nulls = 0;
            if (record == ObjectNullMultiple256)
                nulls = _in.ReadUInt8();
            else if (record == ObjectNullMultiple)
                nulls = _in.ReadInt32();
            if (record == ObjectNullMultiple256 || record == ObjectNullMultiple) {
                // With length 5 and 2 elements filled, a run may hold 1 to 3 nulls. The upper
                // bound also keeps the count within the 32 bits of Run.
                if (nulls < 1 || nulls > length - filled) throw DataError("a null run beyond its array");
                runs.push_back({Value{}, static_cast<std::uint32_t>(nulls)});
                filled += nulls;
                continue;
            }
            runs.push_back({ReadRecordValue(record, depth + 1), 1});
            ++filled;
        }
        Node& node = AddNode(id, Node::Tag::Array);
        node.elements = std::move(runs);
        node.length = length;
        return Ref(id);
    }

    // Every kind takes at least one byte, so no count read from the stream outruns the stream; the
    // null kind, which would take none, is refused.
    Value ReadPrimitive(std::uint8_t kind) {
        // Whatever the kind, the right number of bytes must be consumed or the next record is
        // misread. The number is kept for 32-bit integers alone, which is what a list's size
        // needs.
        Value v{Value::Tag::OtherPrimitive, 0};
        switch (kind) {
            case 1:   // Boolean
            case 2:   // Byte
            case 10:  // SByte
                _in.ReadUInt8();
                break;
            case 3:
                _in.ReadChar();
                break;
            case 5:   // Decimal, as text
            case 18:  // String
                ReadText();
                break;
            case 7:
            case 14:
                _in.ReadUInt16();
                break;
            case kPrimitiveInt32:
                v.tag = Value::Tag::Int;
                v.number = _in.ReadInt32();
                break;
            case 11:
            case 15:
                _in.ReadUInt32();
                break;
            case 6:
            case 9:
            case 12:
            case 13:
            case 16:
                _in.ReadUInt64();
                break;
            default:
                throw DataError("unknown primitive type " + std::to_string(kind));
        }
        return v;
    }

    static Value Ref(std::int64_t id) { return {Value::Tag::Ref, id}; }

    // Resolution ------------------------------------------------------------------------------------

    void Spend(std::size_t bytes) {
        // Compared before subtracting, since _budget is unsigned and would wrap around. The extra
        // 16 makes empty texts cost something too: a text of 84 bytes takes 100 from the budget.
        if (bytes + 16 > _budget) throw DataError("the stream expands beyond its size");
        _budget -= bytes + 16;
    }

    // Gives nullptr for a null value, which callers must handle, and throws for a primitive or an
    // id without an object. The pointer stays valid during resolution, because no nodes are added
    // then.
    const Node* Find(const Value& v) const {
        if (v.tag == Value::Tag::Null) return nullptr;
        if (v.tag != Value::Tag::Ref) throw DataError("a primitive where an object belongs");
        auto it = _nodes.find(static_cast<std::int32_t>(v.number));
        if (it == _nodes.end())
            throw DataError("a reference to object " + std::to_string(v.number) + " that is not there");
        return &it->second;
    }

    // Charges the budget on every call, so a text shared by a thousand references is paid for a
    // thousand times, once per copy.
    std::optional<std::string> TextOf(const Value& v) {
        const Node* node = Find(v);
        if (!node) return std::nullopt;
        if (node->tag != Node::Tag::Text) throw DataError("an object where a text belongs");
        Spend(node->text.size());
        return node->text;
    }

    std::string RequiredText(const Value& v, const char* whenNull) {
        auto text = TextOf(v);
        if (!text) throw DataError(whenNull);
        return std::move(*text);
    }

    // Returns the first member of that name. A missing optional member reads as null through a
    // static value, so the returned reference stays valid.
    const Value& Member(const Node& node, std::string_view name, bool required = true) const {
        static const Value absent{};
        for (std::size_t i = 0; i < node.layout->names.size(); ++i)
            if (node.layout->names[i] == name) return node.members[i];
        if (required) throw DataError("member \"" + std::string(name) + "\" is missing");
        return absent;
    }

    // Null fails here as well, so a caller that allows null must test for it first, as MapOf does
    // for a pair's value.
    const Node& ClassOf(const Value& v, Kind kind) const {
        const Node* node = Find(v);
        if (!node || node->tag != Node::Tag::Class || node->layout->kind != kind)
            throw DataError("an object of another type where a table part belongs");
        return *node;
    }

    // The item array may be longer than the list, as a growing list keeps spare room. With _size 2
    // and four items, two texts and a null run of 2, the loop stops at index 2 before it meets the
    // nulls.
    std::vector<std::string> ListOf(const Node& list) {
        const Value& size = Member(list, "_size");
        if (size.tag != Value::Tag::Int) throw DataError("a list without its size");
        const Node* items = Find(Member(list, "_items"));
        if (items && items->tag != Node::Tag::Array) throw DataError("list items that are no array");
        const std::int64_t count = size.number;
        // Null items count as length 0, so they are accepted only for a list of size 0.
        if (count < 0 || count > (items ? items->length : 0)) throw DataError("a list size beyond its items");
        std::vector<std::string> out;
        std::int64_t index = 0;
        for (const Run& run : items ? items->elements : std::vector<Run>{}) {
            if (index >= count) break;
            if (run.value.tag == Value::Tag::Null) throw DataError("a null text inside a list");
            out.push_back(RequiredText(run.value, "a null text inside a list"));
            index += run.count;
        }
        return out;
    }

    // Rebuilds the map from its pairs alone, in array order; the other members are not consulted.
    // Missing or null pairs give an empty map, the form the writer uses for one.
    TextListMap MapOf(const Node& map) {
        TextListMap out;
        const Value& pairsValue = Member(map, "KeyValuePairs", false);
        const Node* pairs = Find(pairsValue);
        if (!pairs) return out;
        if (pairs->tag != Node::Tag::Array) throw DataError("key-value pairs that are no array");
        for (const Run& run : pairs->elements) {
            if (run.value.tag == Value::Tag::Null) throw DataError("a null key-value pair");
            const Node& pair = ClassOf(run.value, Kind::Pair);
            std::string key = RequiredText(Member(pair, "key"), "a null key");
            // Without this test the later pair would silently replace the earlier one.
            if (out.contains(key)) throw DataError("the key \"" + key + "\" is there twice");
            const Value& value = Member(pair, "value");
            std::vector<std::string> list;
            if (value.tag != Value::Tag::Null) list = ListOf(ClassOf(value, Kind::List));
            out.insert_or_assign(key, std::move(list));
        }
        return out;
    }

    // Picks the result from the root node's tag and class kind; arrays, pairs and comparers are
    // refused.
    BinaryGraph Root(std::int32_t rootId) {
        const Value root = Ref(rootId);
        const Node* node = Find(root);
        if (!node) throw DataError("the root is null");
        if (node->tag == Node::Tag::Text) return RequiredText(root, "the root is null");
        if (node->tag == Node::Tag::Class && node->layout->kind == Kind::List) return ListOf(*node);
        if (node->tag == Node::Tag::Class && node->layout->kind == Kind::Map) return MapOf(*node);
        throw DataError("the root is neither a text, a list of texts nor a map of them");
    }

    Tessel::BinaryReader _in;
    std::size_t _budget;
    // Filled while records are read and only looked up afterwards.
    std::unordered_map<std::int32_t, Node> _nodes;
    // Keyed by the id of the object whose record carried the layout.
    std::unordered_map<std::int32_t, std::shared_ptr<const ClassLayout>> _layouts;
};

}  // namespace

BinaryGraph ReadBinaryGraph(Tessel::ByteSpan bytes) {
    return Reader(bytes).Read();
}

}  // namespace Vesk::VeskEngine::Game
