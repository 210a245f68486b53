/*
 * Builds ZIP archives in two ways: Make has the ZIP library write a file and throws when that
 * fails, while Raw returns bytes that the caller must store. Raw writes the local header and data
 * of each RawEntry in turn and collects the central directory beside them, then appends the
 * directory and the end record. Both headers of an entry state the same values, even false ones.
 */
#pragma once

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

/// Archives for the tests: real ones made by the ZIP library, and hand-made ones whose central
/// directory says what no well-behaved writer would (NUL in a name, wrong sizes, links).
namespace ZipFiles {

struct File {
    std::string name;
    std::string content;  // ignored for a folder (a name ending in "/")
};

/// A real archive at `path`, deflated.
inline void Make(const std::string& path, const std::vector<File>& files) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw std::runtime_error("cannot create " + path);
    for (const auto& f : files) {
        // The name must not be empty, since back() on an empty string is undefined.
        if (f.name.back() == '/') {
            zip_dir_add(archive, f.name.c_str(), 0);
            continue;
        }
        // The library keeps a pointer to the content, not a copy, and reads it during zip_close,
        // so the files must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, f.content.data(), f.content.size(), 0);
        if (zip_file_add(archive, f.name.c_str(), source, ZIP_FL_OVERWRITE) < 0) throw std::runtime_error(f.name);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path);
}

struct RawEntry {
    RawEntry(std::string name, std::string content, std::optional<std::uint32_t> declaredSize = {},
             std::optional<std::uint32_t> crcOfFirst = {}, std::uint32_t unixMode = S_IFREG | 0644,
             bool deflated = true)
        : name(std::move(name)),
          content(std::move(content)),
          declaredSize(declaredSize),
          crcOfFirst(crcOfFirst),
          unixMode(unixMode),
          deflated(deflated) {}

    std::string name;  // raw bytes
    std::string content;
    std::optional<std::uint32_t> declaredSize;  // the true size when none
    std::optional<std::uint32_t> crcOfFirst;    // checksum of this many leading bytes; all when none
    std::uint32_t unixMode;
    bool deflated;
};

inline std::string Deflate(const std::string& in) {
    z_stream z{};
    // The negative window size gives a raw deflate stream without zlib's own header and checksum,
    // which is the form a ZIP entry holds.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // An upper bound for the compressed size, so the single deflate call with Z_FINISH has room to
    // complete; the string is cut to the real length afterwards.
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

/// The bytes of an archive written field by field.
inline std::string Raw(const std::vector<RawEntry>& entries) {
    std::string out, directory;
    // Least significant byte first, as ZIP requires: 0x04034b50 goes out as 50 4b 03 04.
    auto u16 = [](std::string& s, std::uint32_t v) { s.push_back(char(v & 255)), s.push_back(char((v >> 8) & 255)); };
    auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
    for (const auto& e : entries) {
        const std::string data = e.deflated ? Deflate(e.content) : e.content;
        // Capped at the content's size so the checksum never reads past the end: asking for 10
        // bytes of a 4-byte content covers 4.
        const std::size_t crcLength = std::min<std::size_t>(e.crcOfFirst.value_or(e.content.size()), e.content.size());
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(crcLength)));
        const std::uint32_t size = e.declaredSize.value_or(static_cast<std::uint32_t>(e.content.size()));
        // Taken before the local header is appended, because the directory entry must point at the
        // start of that header.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t method = e.deflated ? 8 : 0;
        u32(out, 0x04034b50), u16(out, 20), u16(out, 0), u16(out, method), u16(out, 0), u16(out, 0);
        u32(out, crc), u32(out, static_cast<std::uint32_t>(data.size())), u32(out, size);
        // The length comes from size(), so a NUL inside the name does not shorten it.
        u16(out, static_cast<std::uint32_t>(e.name.size())), u16(out, 0);
        out += e.name;
        out += data;
        // The 3 in the high byte names Unix as the origin, so readers take the file mode from the
        // upper half of the external attributes below: a regular file with 0644 gives 0x81A40000.
        u32(directory, 0x02014b50), u16(directory, (3u << 8) | 20), u16(directory, 20), u16(directory, 0);
        u16(directory, method), u16(directory, 0), u16(directory, 0);
        u32(directory, crc), u32(directory, static_cast<std::uint32_t>(data.size())), u32(directory, size);
        u16(directory, static_cast<std::uint32_t>(e.name.size())), u16(directory, 0), u16(directory, 0);
        u16(directory, 0), u16(directory, 0), u32(directory, e.unixMode << 16), u32(directory, offset);
        directory += e.name;
    }
    const auto offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0);
    u16(out, static_cast<std::uint32_t>(entries.size())), u16(out, static_cast<std::uint32_t>(entries.size()));
    u32(out, static_cast<std::uint32_t>(directory.size())), u32(out, offset), u16(out, 0);
    return out;
}

}  // namespace ZipFiles
