#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/foundation/Binary.h"
#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"

namespace Tessel {
class Object;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Utils {

/// Compact binary records whose layout the scripts define value by value: no header, no count, no
/// checksum, little-endian; a string is its UTF-8 byte count as a 7-bit varint, then the bytes. A
/// scrambled record is the plain one passed through XorCode::Encode with the script's key and
/// column count, read back through Decode with the same pair. Main thread only.
class LuaFile {
public:
    /// Sequential reads over a buffer. Reading past the end raises, except ReadBytes and ReadChars,
    /// which give what is left; after ReadDone every read raises.
    class LuaReader {
    public:
        explicit LuaReader(Tessel::Bytes bytes) : _ms(std::move(bytes)), _br(_ms) {}
        LuaReader(const LuaReader&) = delete;
        LuaReader& operator=(const LuaReader&) = delete;

        bool fileOver() const;
        std::uint8_t ReadByte() { return Open().ReadUInt8(); }
        Tessel::Bytes ReadBytes(std::int32_t count);
        std::int16_t ReadShort() { return Open().ReadInt16(); }
        std::uint16_t ReadUShort() { return Open().ReadUInt16(); }
        std::int32_t ReadInt() { return Open().ReadInt32(); }
        std::uint32_t ReadUInt() { return Open().ReadUInt32(); }
        float ReadFloat() { return Open().ReadFloat(); }
        double ReadDouble() { return Open().ReadDouble(); }
        bool ReadBool() { return Open().ReadBool(); }
        /// One character, as its code point.
        std::int32_t ReadChar() { return static_cast<std::int32_t>(Open().ReadChar()); }
        /// Up to `count` characters, as UTF-8 text.
        std::string ReadChars(std::int32_t count);
        std::string ReadString() { return Open().ReadString(); }
        void ReadDone();

    private:
        Tessel::BinaryReader& Open();
        Tessel::Bytes _ms;
        Tessel::BinaryReader _br;
        bool _closed = false;
    };

    /// Appends values; WriteDone hands the bytes out (scrambled for a secret writer) and writes
    /// them to the file when it has one. Text must be valid UTF-8; after WriteDone every write raises.
    class LuaWriter {
    public:
        LuaWriter(std::optional<std::string> fileName, bool secret, std::int32_t key, std::int32_t num);
        LuaWriter(const LuaWriter&) = delete;
        LuaWriter& operator=(const LuaWriter&) = delete;

        void WriteByte(std::uint8_t value) { Open().WriteUInt8(value); }
        void WriteBytes(const Tessel::Bytes& value) { Open().WriteBytes(value); }
        void WriteShort(std::int16_t value) { Open().WriteInt16(value); }
        void WriteUShort(std::uint16_t value) { Open().WriteUInt16(value); }
        void WriteInt(std::int32_t value) { Open().WriteInt32(value); }
        void WriteUInt(std::uint32_t value) { Open().WriteUInt32(value); }
        void WriteFloat(float value) { Open().WriteFloat(value); }
        void WriteDouble(double value) { Open().WriteDouble(value); }
        void WriteBool(bool value) { Open().WriteBool(value); }
        /// A code point; a surrogate or a value past U+10FFFF raises.
        void WriteChar(std::int32_t value);
        void WriteChars(const std::string& value);
        void WriteString(const std::string& value);
        /// False when the file could not be written; the bytes are handed out either way.
        bool WriteDone(Tessel::Bytes& bytes);

    private:
        Tessel::BinaryWriter& Open();
        std::optional<std::string> _fileName;
        bool _secret;
        std::int32_t _key, _num;
        Tessel::BinaryWriter _bw;
        bool _closed = false;
    };

    using LuaFileCallBack = Tessel::Delegate<void(std::shared_ptr<LuaReader>)>;

    /// One asynchronous load of a record resource. After Dispose the callback is never called.
    class FileParam : public std::enable_shared_from_this<FileParam> {
    public:
        FileParam(std::string file, LuaFileCallBack callback, std::int32_t key, std::int32_t num, bool secret);
        void Dispose();
        bool loading() const { return _loading; }

    private:
        friend class LuaFile;
        void Start();
        void OnLoaded(Tessel::Object* resource);

        std::string _file;
        LuaFileCallBack _callback;
        std::int32_t _key, _num;
        bool _secret;
        bool _loading = false;
        Tessel::Delegate<void()> _cancel;
    };

    /// Fetches a record resource for LoadFromFile: calls `done` once, later, with the resource's main
    /// object (null when it could not be loaded), and returns what cancels the load. Until one is
    /// set, the resource's bundle is read from the persistent or packaged files; the resource
    /// manager sets its own when it starts.
    using ResourceLoaded = Tessel::Delegate<void(Tessel::Object*)>;
    using ResourceLoader = Tessel::Delegate<Tessel::Delegate<void()>(const std::string& path, ResourceLoaded done)>;
    static void SetResourceLoader(ResourceLoader loader);

    static std::shared_ptr<LuaReader> ReadFromData(const Tessel::Bytes& bytes);
    static std::shared_ptr<LuaReader> ReadFromFile(const std::string& fileName);
    static std::shared_ptr<LuaReader> ReadSecretFromFile(const std::string& fileName, std::int32_t key,
                                                         std::int32_t num);
    static std::shared_ptr<FileParam> LoadFromFile(const std::string& fileName, LuaFileCallBack callback);
    static std::shared_ptr<FileParam> LoadSecretFromFile(const std::string& fileName, LuaFileCallBack callback,
                                                         std::int32_t key, std::int32_t num);
    static std::shared_ptr<LuaWriter> WriteToFile(const std::optional<std::string>& fileName);
    static std::shared_ptr<LuaWriter> WriteSecretToFile(const std::optional<std::string>& fileName, std::int32_t key,
                                                        std::int32_t num);
    static bool Exists(const std::string& path);

private:
    static inline ResourceLoader _resourceLoader;
};

void DescribeLuaFile(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Utils
