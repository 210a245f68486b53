// The record reader on arbitrary bytes, driven by the input itself: the first byte counts the reads
// (its top bit asks for the record to be unscrambled first), the next bytes choose them, and the
// rest is the record. Every read either gives its value or raises and moves nothing; the reader
// never passes the end and is over exactly at it; the scramble always undoes itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "luahost/LuaFile.h"
#include "luahost/XorCode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vesk::VeskEngine::Utils;
    if (size < 2) return 0;
    const bool secret = (data[0] & 0x80) != 0;
    const std::size_t reads = std::min<std::size_t>(data[0] & 0x3F, size - 1);
    const std::uint8_t* program = data + 1;
    Tessel::Bytes record(data + 1 + reads, data + size);
    if (secret) {
        const std::int32_t key = static_cast<std::int32_t>(data[size - 1]) * 1000003 - 77777;
        const std::int32_t columns = 1 + data[size - 1] % 9;
        if (XorCode::Decode(XorCode::Encode(record, key, columns), key, columns) != record) std::abort();
        record = XorCode::Decode(record, key, columns);
    }
    const std::size_t total = record.size();
    LuaFile::LuaReader reader(std::move(record));
    bool closed = false;
    for (std::size_t i = 0; i < reads; ++i) {
        const std::uint8_t op = program[i];
        const std::size_t before = reader.position();
        bool raised = false;
        try {
            switch (op % 14) {
                case 0:
                    reader.ReadByte();
                    break;
                case 1: {
                    const std::size_t count = op / 14;
                    if (reader.ReadBytes(static_cast<std::int32_t>(count)).size() > count) std::abort();
                    break;
                }
                case 2:
                    reader.ReadShort();
                    break;
                case 3:
                    reader.ReadUShort();
                    break;
                case 4:
                    reader.ReadInt();
                    break;
                case 5:
                    reader.ReadUInt();
                    break;
                case 6:
                    reader.ReadFloat();
                    break;
                case 7:
                    reader.ReadDouble();
                    break;
                case 8:
                    reader.ReadBool();
                    break;
                case 9:
                    reader.ReadChar();
                    break;
                case 10:
                    reader.ReadChars(op / 14);
                    break;
                case 11:
                    reader.ReadString();
                    break;
                case 12:
                    reader.ReadBytes(-1);
                    break;
                default:
                    reader.ReadDone();
                    closed = true;
                    continue;
            }
        } catch (const std::exception&) {
            raised = true;
        }
        if (closed) {
            if (!raised) std::abort();  // a closed reader reads nothing
            continue;
        }
        if (raised && reader.position() != before) std::abort();
        if (reader.position() < before || reader.position() > total) std::abort();
        if (reader.fileOver() != (reader.position() == total)) std::abort();
    }
    return 0;
}
