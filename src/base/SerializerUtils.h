#pragma once

#include <optional>
#include <string>

#include "base/BinaryGraph.h"
#include "engine/foundation/Bytes.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// Object graphs to bytes and files and back, in the class library's binary object format; the
/// resource tables (variant and dependency lists) are such streams of a map of text lists. Every
/// operation reports its own failures with an error line and a none result; only the folder
/// creation of SaveFile raises. Main thread only.
class SerializerUtils {
public:
    /// The graph, or none after an error line when the bytes are no readable stream.
    static std::optional<BinaryGraph> BinaryDerialize(Tessel::ByteSpan bytes);
    /// Exactly the stream's bytes; none (and an error line) for no object.
    static std::optional<Tessel::Bytes> BinarySerialize(const std::optional<BinaryGraph>& obj);
    /// Creates the file's folder when missing (raising when that fails), then replaces the file whole.
    static void SaveFile(const std::optional<BinaryGraph>& obj, const std::string& savePath);
    /// None without a line when there is no file; none after an error line when it cannot be read.
    static std::optional<BinaryGraph> LoadFile(const std::string& path);

private:
    static void SaveFileWithoutLock(const BinaryGraph& obj, const std::string& savePath);
};

void DescribeSerializerUtils(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
