#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/OrderedMap.h"

namespace Vesk::VeskEngine::Game {

/// The map of texts to text lists that the resource tables are made of, in enumeration order.
using TextListMap = Tessel::OrderedMap<std::string, std::vector<std::string>>;

/// What a binary object graph may hold here: a text, a list of texts, or the map of them. Nothing
/// else is read, whatever the stream names: a type name never chooses code to run.
using BinaryGraph = std::variant<std::string, std::vector<std::string>, TextListMap>;

/// Reads one stream of the class library's binary object format (header, records, end record).
/// Objects are resolved by id in any order, texts may be shared by reference and null runs may
/// close an array. Type names are compared without their library names and versions. A list
/// value that is null reads as an empty list. Raises Tessel::DataError with the reason for a
/// truncated or malformed stream, an unknown type, or one that would expand beyond a bound set
/// by its own size; it never allocates more than the stream can pay for.
BinaryGraph ReadBinaryGraph(Tessel::ByteSpan bytes);

/// Writes a graph in the layout the class library itself uses for these types: the dictionary
/// with its comparer and buckets, key-value pairs, lists with their item arrays; equal texts are
/// written once and referenced after.
Tessel::Bytes WriteBinaryGraph(const BinaryGraph& graph);

}  // namespace Vesk::VeskEngine::Game
