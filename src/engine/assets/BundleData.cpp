/*
 * Opens a zip archive held in memory, turns its manifest into lists of assets, scenes and
 * dependencies, and reads other entries on demand. Read does the opening and throws DataError at
 * the first thing it cannot accept, so a half-filled bundle is never returned. Manifest and
 * entries alike go through ReadIndex, which checks the stated sizes before allocating, then
 * inflates straight from the bytes where FindStoredBytes located them, or else asks libzip. The
 * zip handle and the inflater are shared and change while reading, so ReadEntry holds the lock;
 * Read needs none, as nobody else has the object yet.
 */
#include "engine/assets/BundleData.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/assets/BundleFormat.h"
#include "engine/assets/JsonValue.h"
#include "engine/foundation/Error.h"

namespace Tessel {

// "maps/Town.scene" gives "Town". A last segment that is nothing but ".scene" is kept whole, so
// the suffix alone never turns into an empty name.
std::string BundleSceneInfo::SceneName() const {
    std::string_view name = path;
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    constexpr std::string_view suffix = ".scene";
    if (name.size() > suffix.size() && name.ends_with(suffix)) name.remove_suffix(suffix.size());
    return std::string(name);
}

namespace {

/// Entries read straight from the file's bytes: where each one's stored bytes begin, by the
/// archive's index (NotDirect where the archive library reads it instead), and an inflater kept
/// from entry to entry, since a fresh one allocates its state and every script read would pay for
/// it. Used under the bundle's lock.
struct DirectReader {
    static constexpr std::uint64_t NotDirect = UINT64_MAX;
    std::vector<std::uint64_t> stored;
    z_stream inflater{};
    // Set once inflateInit2 has succeeded; only then is there state to reset or to free.
    bool inflating = false;

    DirectReader() = default;
    // zlib's state points back at its own z_stream and is freed by the destructor, so a copy would
    // neither work nor be freed correctly.
    DirectReader(const DirectReader&) = delete;
    DirectReader& operator=(const DirectReader&) = delete;
    ~DirectReader() {
        if (inflating) inflateEnd(&inflater);
    }
};

}  // namespace

// Owns the libzip handle, which reads from the bundle's bytes without owning them, so those must
// stay in place as long as it is open. Discarding closes it without writing anything.
struct BundleData::Archive {
    zip_t* zip = nullptr;
    DirectReader direct;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

namespace {

// Copies the text before finishing the error, which owns it; the error is used up afterwards.
std::string ZipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// Reads a little-endian number of up to four bytes: 50 4b with width 2 gives 0x4b50. It checks no
// bounds, so callers must know that the bytes are there.
std::uint32_t Le(ByteSpan bytes, std::uint64_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::uint64_t>(i)];
    return value;
}

/// Where each entry's stored bytes begin, found from the archive's central directory and checked
/// against what the archive library made of it (sizes, method and checksum). An entry that does
/// not agree, is encrypted or needs 64-bit sizes keeps NotDirect, as do all when the directory
/// cannot be followed.
std::vector<std::uint64_t> FindStoredBytes(zip_t* zip, ByteSpan file) {
    constexpr std::uint64_t NotDirect = DirectReader::NotDirect;
    const auto count = static_cast<std::uint64_t>(std::max<zip_int64_t>(zip_get_num_entries(zip, 0), 0));
    std::vector<std::uint64_t> stored(count, NotDirect);
    constexpr std::uint64_t EndRecord = 22, CentralHeader = 46, LocalHeader = 30;
    // Without this the subtraction below would wrap around on a tiny file.
    if (file.size() < EndRecord) return stored;
    // The end record is the last one whose comment reaches exactly to the end of the file.
    std::uint64_t end = file.size() - EndRecord;
    // Searches backwards from the last place an end record fits. In a 1000-byte file with a 5-byte
    // comment it starts at 978 and stops at 973, as 973 + 22 + 5 = 1000. A comment's length has 16
    // bits, which bounds the search.
    for (;; --end) {
        if (Le(file, end, 4) == 0x06054b50 && end + EndRecord + Le(file, end + 20, 2) == file.size()) break;
        if (end == 0 || file.size() - end > EndRecord + 0xffff) return stored;
    }
    // Entries are paired with libzip's by index, so the counts must match.
    if (Le(file, end + 10, 2) != count) return stored;
    std::uint64_t at = Le(file, end + 16, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Entries located so far keep their offsets; this one and the later ones stay NotDirect.
        if (at + CentralHeader > end || Le(file, at, 4) != 0x02014b50) return stored;
        const std::uint32_t flags = Le(file, at + 8, 2), method = Le(file, at + 10, 2), crc = Le(file, at + 16, 4);
        const std::uint32_t compSize = Le(file, at + 20, 4), size = Le(file, at + 24, 4);
        const std::uint64_t local = Le(file, at + 42, 4);
        const std::uint64_t next =
            at + CentralHeader + Le(file, at + 28, 2) + Le(file, at + 30, 2) + Le(file, at + 32, 2);
        zip_stat_t st;
        zip_stat_init(&st);
        const bool agrees = zip_stat_index(zip, i, 0, &st) == 0 && (st.valid & ZIP_STAT_CRC) &&
                            (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE) &&
                            (st.valid & ZIP_STAT_COMP_METHOD) && st.size == size && st.comp_size == compSize &&
                            st.crc == crc && st.comp_method == method;
        // Flag bit 0 marks encryption, and a size of all ones means that the real one is in a
        // 64-bit field. The local header's range is tested before its signature is read.
        if (agrees && !(flags & 1) && compSize != 0xffffffffu && size != 0xffffffffu &&
            local + LocalHeader <= file.size() && Le(file, local, 4) == 0x04034b50) {
            // The local header's own name and extra lengths are used, since they may differ from
            // the central directory's. With a header at 0, a 13-byte name and no extra field, the
            // data begins at 43.
            const std::uint64_t data = local + LocalHeader + Le(file, local + 26, 2) + Le(file, local + 28, 2);
            // ReadDirect's caller cuts this range out of the file unchecked, so it must end within
            // it.
            if (data + compSize <= file.size()) stored[i] = data;
        }
        at = next;
    }
    return stored;
}

/// An entry's bytes inflated or copied straight from the file, checked against the size and the
/// checksum the archive states; the same failures as the archive library's reading raise.
Bytes ReadDirect(DirectReader& reader, ByteSpan stored, const zip_stat_t& st, const std::string& entry) {
    z_stream& inflater = reader.inflater;
    Bytes out(static_cast<std::size_t>(st.size));
    std::string reason;
    if (st.comp_method == ZIP_CM_STORE) {
        // The length is the unpacked size, so the caller must have made sure that it equals the
        // stored one.
        if (!out.empty()) std::memcpy(out.data(), stored.data(), out.size());
    } else {
        if (!reader.inflating) {
            // Negative window bits mean raw deflate data, which is how zip stores it, without
            // zlib's header and trailer.
            if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
                throw DataError("the entry " + entry + " cannot be opened");
            reader.inflating = true;
        } else {
            // Keeps the allocated memory but clears the counters and any error, so a corrupt entry
            // does not spoil the next read.
            inflateReset(&inflater);
        }
        // Inflated in one call into a buffer of exactly the stated size: more bytes than stated, or
        // fewer, leave the stream unfinished.
        std::uint8_t none = 0;
        inflater.next_in = const_cast<std::uint8_t*>(stored.data());
        inflater.avail_in = static_cast<uInt>(stored.size());
        // zlib refuses a null output pointer, which an empty buffer may give, so a spare byte
        // stands in with no room declared.
        inflater.next_out = out.empty() ? &none : out.data();
        inflater.avail_out = static_cast<uInt>(out.size());
        if (inflate(&inflater, Z_FINISH) != Z_STREAM_END || inflater.total_out != out.size())
            reason = inflater.msg ? inflater.msg : "its data ends early or runs on";
    }
    if (reason.empty() && crc32(0, out.data(), static_cast<uInt>(out.size())) != st.crc) reason = "CRC error";
    if (!reason.empty()) throw DataError("the entry " + entry + " is corrupt: " + reason);
    return out;
}

/// The bytes of one entry, read against what the archive can hold rather than what it claims.
Bytes ReadIndex(zip_t* zip, DirectReader& direct, zip_uint64_t index, ByteSpan archive, const std::string& entry,
                std::uint64_t cap) {
    const std::uint64_t archiveBytes = archive.size();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) != 0) throw DataError("the entry " + entry + " cannot be examined");
    constexpr auto needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & needed) != needed) throw DataError("the entry " + entry + " does not state its size");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        throw DataError("the entry " + entry + " is encrypted");
    // Checked first because the limit below is worked out from the stored size.
    if (st.comp_size > archiveBytes) throw DataError("the entry " + entry + " claims more bytes than the file has");
    std::uint64_t limit = 0;
    if (st.comp_method == ZIP_CM_STORE)
        limit = st.comp_size;
    else if (st.comp_method == ZIP_CM_DEFLATE)
        limit = st.comp_size * BundleFormat::MaxDeflateRatio + 64;
    else
        throw DataError("the entry " + entry + " uses an unsupported compression");
    if (st.size > limit) throw DataError("the entry " + entry + " claims a size its stored bytes cannot hold");
    // The smaller of the caller's cap and the format's own wins, and this comes before any buffer
    // of the claimed size is made.
    if (st.size > std::min(cap, BundleFormat::MaxEntryBytes)) throw DataError("the entry " + entry + " is too large");
    if (index < direct.stored.size() && direct.stored[index] != DirectReader::NotDirect &&
        (st.comp_method == ZIP_CM_DEFLATE || st.size == st.comp_size))
        return ReadDirect(direct, archive.subspan(direct.stored[index], st.comp_size), st, entry);

    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file) throw DataError("the entry " + entry + " cannot be opened: " + zip_strerror(zip));
    Bytes out(static_cast<std::size_t>(st.size));
    std::uint64_t got = 0;
    // One read may give fewer bytes than asked for, so it repeats until the entry is full, ends or
    // fails.
    while (got < st.size) {
        zip_int64_t n = zip_fread(file, out.data() + got, st.size - got);
        if (n <= 0) break;
        got += static_cast<std::uint64_t>(n);
    }
    // One byte more than claimed, or a checksum failure at the end, is a corrupt entry.
    std::uint8_t extra = 0;
    zip_int64_t more = got == st.size ? zip_fread(file, &extra, 1) : -1;
    // Taken before the close, because the text belongs to the open entry.
    std::string reason = more < 0 ? zip_file_strerror(file) : "";
    zip_fclose(file);
    if (got != st.size || more != 0)
        throw DataError("the entry " + entry + " is corrupt" + (reason.empty() ? "" : ": " + reason));
    return out;
}

// The result refers into the manifest, so callers copy it to keep it. `what` only words the error,
// as in: the manifest lists an asset without a text "name".
const std::string& Text(const Variant& object, const char* key, const char* what) {
    const Variant* v = object.Find(key);
    if (!v || v->type() != Variant::Type::String)
        throw DataError(std::string("the manifest lists ") + what + " without a text \"" + key + "\"");
    return v->AsString();
}

// A missing list counts as empty, so a manifest may leave out assets, scenes or dependencies; a
// value of another type is an error.
const Variant::Array& List(const Variant& manifest, const char* key) {
    static const Variant::Array none;
    const Variant* v = manifest.Find(key);
    if (!v) return none;
    if (v->type() != Variant::Type::Array) throw DataError(std::string("the manifest's \"") + key + "\" is no list");
    return v->AsArray();
}

}  // namespace

// Defined here because destroying the archive pointer needs the complete Archive type.
BundleData::~BundleData() = default;

std::shared_ptr<const BundleData> BundleData::Read(Bytes bytes, std::string source) {
    std::shared_ptr<BundleData> data(new BundleData());
    data->_bytes = std::move(bytes);
    data->_source = std::move(source);
    data->_archive = std::make_unique<Archive>();

    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes in our ownership. libzip reads them in place, which is why they were
    // moved into the object first.
    zip_source_t* src = zip_source_buffer_create(data->_bytes.data(), data->_bytes.size(), 0, &error);
    if (!src) throw DataError("the bytes cannot be read as an archive: " + ZipErrorText(&error));
    zip_t* zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        // Opening takes over the source only when it succeeds, so on failure it must be freed
        // here.
        zip_source_free(src);
        throw DataError("not a bundle archive: " + ZipErrorText(&error));
    }
    zip_error_fini(&error);
    // From here on the archive's destructor closes the handle, whichever check below throws.
    data->_archive->zip = zip;
    data->_archive->direct.stored = FindStoredBytes(zip, data->_bytes);

    zip_int64_t count = zip_get_num_entries(zip, 0);
    const char* first = count > 0 ? zip_get_name(zip, 0, 0) : nullptr;
    if (!first || std::string_view(first) != BundleFormat::ManifestEntry)
        throw DataError("the archive does not begin with a manifest");
    Bytes manifestBytes = ReadIndex(zip, data->_archive->direct, 0, data->_bytes, BundleFormat::ManifestEntry,
                                    BundleFormat::MaxManifestBytes);
    Variant manifest = ParseJson(AsText(manifestBytes), 16);
    if (manifest.type() != Variant::Type::Object) throw DataError("the manifest is not a JSON object");
    const Variant* format = manifest.Find("format");
    if (!format || format->type() != Variant::Type::Int || format->AsInt() != BundleFormat::Version)
        throw DataError("the bundle has an unknown format");
    data->_name = Text(manifest, "name", "the bundle");

    // Checks that the entry exists and is not the manifest itself. Its contents are not read here,
    // so damage in it shows only at ReadEntry.
    auto checkEntry = [&](const std::string& entry) {
        if (entry == BundleFormat::ManifestEntry || zip_name_locate(zip, entry.c_str(), 0) < 0)
            throw DataError("the manifest names the entry " + entry + ", which the archive lacks");
    };
    for (const Variant& a : List(manifest, "assets")) {
        BundleAssetInfo info{
            Text(a, "name", "an asset"), Text(a, "kind", "an asset"), Text(a, "entry", "an asset"), {}};
        checkEntry(info.entry);
        if (const Variant* sampler = a.Find("sampler")) {
            if (sampler->type() != Variant::Type::Object)
                throw DataError("the manifest gives the asset " + info.name + " a sampler that is no object");
            info.sampler = *sampler;
        }
        data->_assets.push_back(std::move(info));
    }
    // An index sorted by name, while the assets stay in manifest order. Names b, a, b give 1, 0,
    // 2: the stable sort keeps assets of one name in manifest order.
    data->_byName.resize(data->_assets.size());
    for (std::size_t i = 0; i < data->_byName.size(); ++i) data->_byName[i] = i;
    std::stable_sort(
        data->_byName.begin(), data->_byName.end(),
        [&assets = data->_assets](std::size_t a, std::size_t b) { return assets[a].name < assets[b].name; });
    for (const Variant& s : List(manifest, "scenes")) {
        BundleSceneInfo info{Text(s, "path", "a scene"), Text(s, "entry", "a scene")};
        checkEntry(info.entry);
        data->_scenes.push_back(std::move(info));
    }
    for (const Variant& d : List(manifest, "dependencies")) {
        if (d.type() != Variant::Type::String) throw DataError("the manifest lists a dependency that is no text");
        data->_dependencies.push_back(d.AsString());
    }
    return data;
}

// A binary search for the exact name, letter case included. For assets b, a, b, the name "b" gives
// indexes 0 and 2, and an unknown name gives an empty span. The span points into the bundle's own
// index and must not outlive it.
std::span<const std::size_t> BundleData::AssetsNamed(std::string_view name) const {
    struct ByName {
        const std::vector<BundleAssetInfo>& assets;
        bool operator()(std::size_t a, std::string_view b) const { return assets[a].name < b; }
        bool operator()(std::string_view a, std::size_t b) const { return a < assets[b].name; }
    };
    const auto [first, last] = std::equal_range(_byName.begin(), _byName.end(), name, ByName{_assets});
    return {first, last};
}

Bytes BundleData::ReadEntry(const std::string& entry, std::uint64_t limit) const {
    // Held through the whole read, since the zip handle and the inflater serve one entry at a
    // time; other readers of this bundle wait.
    std::lock_guard lock(_lock);
    zip_int64_t index = zip_name_locate(_archive->zip, entry.c_str(), 0);
    if (index < 0) throw DataError("the bundle has no entry " + entry);
    return ReadIndex(_archive->zip, _archive->direct, static_cast<zip_uint64_t>(index), _bytes, entry, limit);
}

}  // namespace Tessel
