/*
 * Keeps bundle bytes on disk, one folder per key with a "key" text beside a file named by version,
 * and loads bundles through them. A load has two steps: the worker's step tries the kept bytes,
 * falls back to the file and stores what it read, then the finishing step opens the bundle and
 * completes the request. The methods that use the directory lock for themselves and the mutex is
 * not recursive, so none of them may call another while holding it.
 */
#include "engine/assets/BundleCache.h"

#include <filesystem>

#include "engine/assets/AssetWorker.h"
#include "engine/assets/Bundle.h"
#include "engine/foundation/SafeFile.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Console.h"

namespace Tessel {

namespace fs = std::filesystem;

namespace {

/// A key's folder is named by a 64-bit FNV-1a hash; the key itself is kept beside the bytes, so
/// that two keys of one hash never read each other's bundles.
std::string HashName(const std::string& key) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    // Filled from the last digit back, so the name has 16 digits even for small values: 0x2f gives
    // fourteen zeros, then "2f".
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = digits[h & 15];
    return out;
}

std::string VersionFile(std::int32_t version) {
    return std::to_string(version) + ".ab";
}

}  // namespace

BundleCache& BundleCache::Instance() {
    static BundleCache cache;
    return cache;
}

void BundleCache::SetDirectory(const std::string& directory) {
    std::lock_guard lock(_lock);
    _directory = directory;
}

std::string BundleCache::directory() const {
    std::lock_guard lock(_lock);
    return _directory;
}

// Reads the directory without locking, so the caller must already hold the lock.
std::string BundleCache::FolderOf(const std::string& key) const {
    return (fs::path(_directory) / HashName(key)).string();
}

// Looks only at the key text and whether the version's file exists; the bytes are not opened, so a
// true answer does not promise that they still read as a bundle.
bool BundleCache::IsCached(const std::string& key, std::int32_t version) const {
    std::lock_guard lock(_lock);
    if (_directory.empty() || version < 0) return false;
    auto kept = ReadWholeText((fs::path(FolderOf(key)) / "key").string());
    std::error_code ignored;
    return kept == key && fs::is_regular_file(fs::path(FolderOf(key)) / VersionFile(version), ignored);
}

std::optional<Bytes> BundleCache::Find(const std::string& key, std::int32_t version) const {
    std::lock_guard lock(_lock);
    if (_directory.empty() || version < 0) return std::nullopt;
    fs::path folder = FolderOf(key);
    if (ReadWholeText((folder / "key").string()) != key) return std::nullopt;
    return ReadWholeFile((folder / VersionFile(version)).string());
}

bool BundleCache::Store(const std::string& key, std::int32_t version, ByteSpan bytes) {
    std::lock_guard lock(_lock);
    if (_directory.empty() || version < 0) return false;
    fs::path folder = FolderOf(key);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return false;
    const std::string keep = VersionFile(version);
    // Storing version 3 removes "2.ab" but spares "3.ab", which is replaced below, and "key",
    // which has another extension.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename() != keep && entry.path().extension() == ".ab") fs::remove(entry.path(), error);
    return ReplaceFile((folder / "key").string(), std::string_view(key)) &&
           ReplaceFile((folder / keep).string(), bytes);
}

void BundleCache::Remove(const std::string& key) {
    std::lock_guard lock(_lock);
    if (_directory.empty()) return;
    std::error_code ignored;
    fs::path folder = FolderOf(key);
    // The key text is compared first, so a different key with the same hash does not lose its
    // bundle.
    if (ReadWholeText((folder / "key").string()) == key) fs::remove_all(folder, ignored);
}

bool BundleCache::Clear() {
    std::lock_guard lock(_lock);
    if (_directory.empty()) return true;
    std::error_code error;
    if (!fs::exists(_directory, error)) return true;
    bool whole = true;
    for (const auto& entry : fs::directory_iterator(_directory, error)) {
        // Each entry has its own error code, so one that cannot be deleted turns the result false
        // without stopping the rest.
        std::error_code one;
        fs::remove_all(entry.path(), one);
        if (one) whole = false;
    }
    return whole && !error;
}

std::shared_ptr<BundleRequest> BundleCache::LoadFromFileAsync(const std::string& path, std::int32_t version) {
    std::string file = path.starts_with("file://") ? path.substr(7) : path;
    auto request = std::make_shared<BundleRequest>();
    auto result = std::make_shared<std::shared_ptr<const BundleData>>();
    AssetWorker::Instance().Submit(
        [this, path, file, version, result]() -> std::string {
            // A hit never touches the file, so a changed file is noticed only under a new version.
            // Find gives none for a negative version.
            if (auto kept = Find(path, version)) {
                try {
                    *result = BundleData::Read(std::move(*kept), path);
                    return {};
                } catch (const DataError&) {
                    Remove(path);
                }
            }
            std::string error;
            auto bytes = ReadWholeFile(file, &error);
            if (!bytes) return error;
            *result = BundleData::Read(std::move(*bytes), path);
            // Stored only after Read has accepted the bytes, which by now belong to the bundle
            // data. A failed store does not fail the load.
            if (version >= 0) Store(path, version, (*result)->bytes());
            return {};
        },
        [request, result, path](const std::string& error) {
            if (!error.empty())
                Console::Instance().Log(LogKind::Error, "Unable to read the bundle " + path + ": " + error);
            request->Finish(error.empty() ? Bundle::Open(std::move(*result)) : nullptr, error);
        });
    return request;
}

void DescribeBundleCache(TypeRegistry& types) {
    struct BundleCacheTag {};
    types.Class<BundleCacheTag>("Tessel.BundleCache")
        .Function<[](const std::string& key, std::int32_t version) {
            return BundleCache::Instance().IsCached(key, version);
        }>("IsCached")
        .Function<[] { return BundleCache::Instance().Clear(); }>("Clear");
}

}  // namespace Tessel
