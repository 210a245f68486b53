#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/foundation/Bytes.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

class BundleRequest;

/// Bundles kept on disk by key (the path or URL they came from) and version, so that a bundle is
/// fetched again only when its version changes. One version is kept per key: storing a version
/// replaces the others. Every file is replaced whole, so a crash leaves either version, never a mix.
/// Nothing is kept until a directory is set. Safe from any thread.
class BundleCache {
public:
    static BundleCache& Instance();

    void SetDirectory(const std::string& directory);
    std::string directory() const;

    bool IsCached(const std::string& key, std::int32_t version) const;
    /// The bytes kept for the key at this version, or none.
    std::optional<Bytes> Find(const std::string& key, std::int32_t version) const;
    /// Keeps the bytes for the key at this version in place of any other; false when they cannot be
    /// written (or no directory is set, or the version is negative).
    bool Store(const std::string& key, std::int32_t version, ByteSpan bytes);
    /// Drops the key's kept bytes, whatever their version.
    void Remove(const std::string& key);
    /// Deletes every kept bundle; false when something could not be deleted.
    bool Clear();

    /// Main thread: loads a bundle file (a path or a file:// URI) through the cache. Kept bytes of
    /// this version are read in place of the file; otherwise the file is read and, when it is a whole
    /// bundle, kept under this version. A negative version bypasses the cache. Kept bytes that no
    /// longer read as a bundle are dropped and the file is read instead.
    std::shared_ptr<BundleRequest> LoadFromFileAsync(const std::string& path, std::int32_t version);

private:
    BundleCache() = default;
    std::string FolderOf(const std::string& key) const;

    mutable std::mutex _lock;
    std::string _directory;
};

void DescribeBundleCache(TypeRegistry& types);

}  // namespace Tessel
