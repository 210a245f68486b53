#include "engine/assets/BundleData.h"

#include <zip.h>

#include <algorithm>

#include "engine/assets/BundleFormat.h"
#include "engine/assets/JsonValue.h"
#include "engine/foundation/Error.h"

namespace Tessel {

std::string BundleSceneInfo::SceneName() const {
    std::string_view name = path;
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    constexpr std::string_view suffix = ".scene";
    if (name.size() > suffix.size() && name.ends_with(suffix)) name.remove_suffix(suffix.size());
    return std::string(name);
}

struct BundleData::Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

namespace {

std::string ZipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

/// The bytes of one entry, read against what the archive can hold rather than what it claims.
Bytes ReadIndex(zip_t* zip, zip_uint64_t index, std::uint64_t archiveBytes, const std::string& entry,
                std::uint64_t cap) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) != 0) throw DataError("the entry " + entry + " cannot be examined");
    constexpr auto needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & needed) != needed) throw DataError("the entry " + entry + " does not state its size");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        throw DataError("the entry " + entry + " is encrypted");
    if (st.comp_size > archiveBytes) throw DataError("the entry " + entry + " claims more bytes than the file has");
    std::uint64_t limit = 0;
    if (st.comp_method == ZIP_CM_STORE)
        limit = st.comp_size;
    else if (st.comp_method == ZIP_CM_DEFLATE)
        limit = st.comp_size * BundleFormat::MaxDeflateRatio + 64;
    else
        throw DataError("the entry " + entry + " uses an unsupported compression");
    if (st.size > limit) throw DataError("the entry " + entry + " claims a size its stored bytes cannot hold");
    if (st.size > std::min(cap, BundleFormat::MaxEntryBytes)) throw DataError("the entry " + entry + " is too large");

    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file) throw DataError("the entry " + entry + " cannot be opened: " + zip_strerror(zip));
    Bytes out(static_cast<std::size_t>(st.size));
    std::uint64_t got = 0;
    while (got < st.size) {
        zip_int64_t n = zip_fread(file, out.data() + got, st.size - got);
        if (n <= 0) break;
        got += static_cast<std::uint64_t>(n);
    }
    // One byte more than claimed, or a checksum failure at the end, is a corrupt entry.
    std::uint8_t extra = 0;
    zip_int64_t more = got == st.size ? zip_fread(file, &extra, 1) : -1;
    std::string reason = more < 0 ? zip_file_strerror(file) : "";
    zip_fclose(file);
    if (got != st.size || more != 0)
        throw DataError("the entry " + entry + " is corrupt" + (reason.empty() ? "" : ": " + reason));
    return out;
}

const std::string& Text(const Variant& object, const char* key, const char* what) {
    const Variant* v = object.Find(key);
    if (!v || v->type() != Variant::Type::String)
        throw DataError(std::string("the manifest lists ") + what + " without a text \"" + key + "\"");
    return v->AsString();
}

const Variant::Array& List(const Variant& manifest, const char* key) {
    static const Variant::Array none;
    const Variant* v = manifest.Find(key);
    if (!v) return none;
    if (v->type() != Variant::Type::Array) throw DataError(std::string("the manifest's \"") + key + "\" is no list");
    return v->AsArray();
}

}  // namespace

BundleData::~BundleData() = default;

std::shared_ptr<const BundleData> BundleData::Read(Bytes bytes, std::string source) {
    std::shared_ptr<BundleData> data(new BundleData());
    data->_bytes = std::move(bytes);
    data->_source = std::move(source);
    data->_archive = std::make_unique<Archive>();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(data->_bytes.data(), data->_bytes.size(), 0, &error);
    if (!src) throw DataError("the bytes cannot be read as an archive: " + ZipErrorText(&error));
    zip_t* zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        zip_source_free(src);
        throw DataError("not a bundle archive: " + ZipErrorText(&error));
    }
    zip_error_fini(&error);
    data->_archive->zip = zip;

    zip_int64_t count = zip_get_num_entries(zip, 0);
    const char* first = count > 0 ? zip_get_name(zip, 0, 0) : nullptr;
    if (!first || std::string_view(first) != BundleFormat::ManifestEntry)
        throw DataError("the archive does not begin with a manifest");
    Bytes manifestBytes =
        ReadIndex(zip, 0, data->_bytes.size(), BundleFormat::ManifestEntry, BundleFormat::MaxManifestBytes);
    Variant manifest = ParseJson(AsText(manifestBytes), 16);
    if (manifest.type() != Variant::Type::Object) throw DataError("the manifest is not a JSON object");
    const Variant* format = manifest.Find("format");
    if (!format || format->type() != Variant::Type::Int || format->AsInt() != BundleFormat::Version)
        throw DataError("the bundle has an unknown format");
    data->_name = Text(manifest, "name", "the bundle");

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
    std::lock_guard lock(_lock);
    zip_int64_t index = zip_name_locate(_archive->zip, entry.c_str(), 0);
    if (index < 0) throw DataError("the bundle has no entry " + entry);
    return ReadIndex(_archive->zip, static_cast<zip_uint64_t>(index), _bytes.size(), entry, limit);
}

}  // namespace Tessel
