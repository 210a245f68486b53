#pragma once

#include <cstdint>

/// The codes of the class library's binary object format that the graph reader and writer share.
namespace Vesk::VeskEngine::Game::BinaryGraphFormat {

/// The kind of a record, its first byte.
enum Record : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

/// How a member is typed in a class's member type information.
enum BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

/// The primitive type of a 32-bit integer.
constexpr std::uint8_t kPrimitiveInt32 = 8;
/// The shape of a one-dimensional array that starts at 0.
constexpr std::uint8_t kSingleArray = 0;

}  // namespace Vesk::VeskEngine::Game::BinaryGraphFormat
